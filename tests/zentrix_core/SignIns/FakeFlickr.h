#pragma once
#include "platform/net/PercentEncoding.h"
#include "src/Classes/SignIns/FlickrSignIn.h"
#include "tests/support/LoopbackHttpServer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Flickr on the loopback over TLS: the OAuth token addresses, the REST methods (GET and form POST) and the
// photo upload. It checks each request's OAuth signature with the test key and the secret of the token the
// request names, over the parameters the protocol signs, and reads every upload's multipart body apart.
class FakeFlickr {
public:
    static constexpr char apiKey[] = "0123456789abcdef0123456789abcdef";   // dummies of the settings' shape
    static constexpr char sharedSecret[] = "fedcba9876543210";
    static constexpr char requestToken[] = "72157-RT123";
    static constexpr char requestSecret[] = "RTS456";
    static constexpr char verifier[] = "V789ver";
    static constexpr char accessToken[] = "72157-AT111";
    static constexpr char accessSecret[] = "ATS222";

    using Reply = LoopbackHttpServer::Reply;
    using Request = LoopbackHttpServer::Request;

    struct Upload {
        net::QueryItems fields;   // the text parts
        std::string fileField;
        std::string fileName;
        std::string fileType;
        std::string file;
    };

    FakeFlickr();
    ~FakeFlickr();

    FlickrSignIn::Settings settings() const;
    LoopbackHttpServer& server() { return *m_server; }

    // What has arrived, in order: "upload", "rest <method>" (GET or POST), "request_token", "access_token".
    std::vector<std::string> calls() const;
    std::vector<Upload> uploads() const;
    // The form of each REST POST.
    std::vector<net::QueryItems> posts() const;
    // Each request whose signature, consumer key or body did not hold, and why.
    std::vector<std::string> faults() const;

    // Answers in place of the usual ones; nullopt gives back the usual. The start-up's token test (a REST GET) is
    // answered "ok" with the user's name, as the access token is.
    void setUploadReply(std::optional<Reply> reply);
    void setPostReply(std::optional<Reply> reply);
    void setGetReply(std::optional<Reply> reply);
    void setAccessTokenReply(std::optional<Reply> reply);
    // While held, an upload's answer waits (a few seconds at most).
    void holdUploads(bool held);

    // The pairs of an "OAuth ..." Authorization header, decoded.
    static net::QueryItems authorizationParameters(const std::string& header);
    // Whether the header's signature is that of the request over the oauth_ pairs and `fields`.
    static bool signatureHolds(const std::string& method, const std::string& url, const net::QueryItems& oauth,
                               const net::QueryItems& fields, const std::string& tokenSecret);

private:
    void setReply(std::optional<Reply>& slot, std::optional<Reply> reply);
    Reply answer(const Request& request);
    std::optional<Upload> readMultipart(const Request& request, std::string& fault) const;

    std::unique_ptr<LoopbackHttpServer> m_server;
    mutable std::mutex m_mutex;   // guards the members below: the server answers on its own thread
    std::condition_variable m_released;
    std::vector<std::string> m_calls;
    std::vector<Upload> m_uploads;
    std::vector<net::QueryItems> m_posts;
    std::vector<std::string> m_faults;
    std::optional<Reply> m_uploadReply;
    std::optional<Reply> m_postReply;
    std::optional<Reply> m_getReply;
    std::optional<Reply> m_accessTokenReply;
    bool m_held = false;
    int m_nextPhotoID = 5551001;
};
