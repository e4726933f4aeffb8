#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth1.h"
#include "platform/net/PercentEncoding.h"
#include "platform/services/FlickrAPIContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

class FlickrAPIRequest;

enum class FlickrErrorKind {
    Transport,        // no answer: no network, time-out, the server unavailable (5xx)
    Authentication,   // the token, its secret or the signature refused
    Api,              // another refusal of the method
    BadResponse,      // an answer that cannot be read
};

struct FlickrError {
    FlickrErrorKind kind;
    int code = 0;   // Flickr's error code, or the HTTP status
    std::string description;
};

class FlickrAPIRequestDelegate {
public:
    virtual ~FlickrAPIRequestDelegate() = default;
    virtual void flickrAPIRequestDidObtainOAuthRequestToken(FlickrAPIRequest&, const std::string& /*token*/,
                                                            const std::string& /*secret*/)
    {
    }
    virtual void flickrAPIRequestDidObtainOAuthAccessToken(FlickrAPIRequest&, const std::string& /*token*/,
                                                           const std::string& /*secret*/,
                                                           const std::string& /*userFullName*/,
                                                           const std::string& /*userName*/,
                                                           const std::string& /*userNSID*/)
    {
    }
    virtual void flickrAPIRequestDidCompleteWithResponse(FlickrAPIRequest&, const plist::Dict& /*response*/) {}
    virtual void flickrAPIRequestDidFailWithError(FlickrAPIRequest&, const FlickrError&) {}
    // As an upload's body goes out: the bytes sent so far and the body's size.
    virtual void flickrAPIRequestImageUploadSentBytes(FlickrAPIRequest&, uint64_t /*sent*/, uint64_t /*total*/) {}
};

// One exchange with Flickr at a time, signed with OAuth 1.0a (HMAC-SHA1, in the Authorization header, so no
// token or signature ever stands in an address), over HTTPS with certificate checks. Answers reach the
// delegate on the main queue; the request is busy until then.
class FlickrAPIRequest : public std::enable_shared_from_this<FlickrAPIRequest> {
public:
    static std::shared_ptr<FlickrAPIRequest> create(std::shared_ptr<FlickrAPIContext> context);

    void setDelegate(std::weak_ptr<FlickrAPIRequestDelegate> delegate);
    const std::shared_ptr<FlickrAPIContext>& context() const { return m_context; }

    // What the owner is waiting for; empty when idle. Any thread.
    std::string sessionInfo() const;
    void setSessionInfo(std::string marker);
    bool isRunning() const;

    void setRequestTimeoutInterval(double seconds) { m_timeout = seconds; }

    // Each answers false, starting nothing, while an exchange is running.
    bool callAPIMethodWithGET(const std::string& method, const net::QueryItems& arguments = {});
    // The arguments as a form body, signed with it.
    bool callAPIMethodWithPOST(const std::string& method, const net::QueryItems& arguments = {});
    // A photo posted as a multipart form to the upload address: the arguments ("is_public", "title"...) as
    // fields, signed as the upload protocol asks (over the fields, never the file), then the file as "photo".
    // The answer completes with the uploaded photo's id under "photoid"; one without an id fails.
    bool uploadImageStream(std::span<const uint8_t> image, const std::string& suggestedFilename,
                           const std::string& MIMEType, const net::QueryItems& arguments = {});
    bool fetchOAuthRequestTokenWithCallbackURL(const std::string& callbackURL);
    // Signed with the request token's secret, as the protocol asks.
    bool fetchOAuthAccessTokenWithRequestToken(const std::string& requestToken, const std::string& requestTokenSecret,
                                               const std::string& verifier);

    // Answers are capped: a longer one is a bad response.
    static constexpr size_t maxAnswerBytes = 256 * 1024;

private:
    enum class Kind { Rest, Upload, RequestToken, AccessToken };
    struct Exchange {
        Exchange(Kind kind, std::string url) : kind(kind), url(std::move(url)) {}
        // A POST of `fields`, which the signature covers, as `body`.
        Exchange& post(net::QueryItems fields, std::string type, std::string content);
        Kind kind;
        std::string url;
        std::string method = "GET";
        net::QueryItems signedFields;   // the body's fields that the signature covers
        std::string contentType;
        std::string body;
    };
    explicit FlickrAPIRequest(std::shared_ptr<FlickrAPIContext> context) : m_context(std::move(context)) {}
    net::oauth1::Credentials tokenCredentials() const;
    bool start(Exchange exchange, const net::oauth1::Credentials& credentials, const net::QueryItems& extraOAuth = {});
    // What the delegate hears of an answer.
    using Outcome = std::function<void(FlickrAPIRequest&, FlickrAPIRequestDelegate&)>;
    // On a background queue: reads the answer, then hands its outcome to the delegate on the main queue.
    void finish(Kind kind, const Result<net::HttpResponse>& answer);
    static Outcome readAnswer(Kind kind, const Result<net::HttpResponse>& answer);
    std::shared_ptr<FlickrAPIRequestDelegate> delegate() const;

    const std::shared_ptr<FlickrAPIContext> m_context;
    double m_timeout = 30;
    mutable std::mutex m_mutex;   // guards the members below: the start-up test starts from a background thread
    std::weak_ptr<FlickrAPIRequestDelegate> m_delegate;
    std::string m_sessionInfo;
    bool m_running = false;
};
