/*
 * Stands in for Flickr on a loopback TLS server, answering every request through answer(). Each
 * request is recorded as a call name, its OAuth 1 signature is checked against the fixed consumer
 * key and the known token secrets, and it gets a canned token, upload or REST answer. Calls,
 * uploads, POST forms and any faults found are kept behind one mutex, and the accessors hand back
 * copies of them. Tests can replace the upload, POST, GET or access-token answer. After
 * holdUploads(true), an upload request waits once it is recorded, until it is released or the hang
 * limit passes.
 */
#include "tests/zentrix_core/SignIns/FakeFlickr.h"

#include "platform/net/OAuth1.h"
#include "platform/services/FlickrResponse.h"
#include "tests/support/HangLimit.h"

#include <chrono>

namespace {

// An empty token counts as known with an empty secret, because request_token is signed before any
// token exists. Any other unlisted token clears known, so check() records a fault for it.
std::string tokenSecretOf(const std::string& token, bool& known)
{
    known = true;
    if (token.empty())
        return "";
    if (token == FakeFlickr::requestToken)
        return FakeFlickr::requestSecret;
    if (token == FakeFlickr::accessToken)
        return FakeFlickr::accessSecret;
    known = false;
    return "";
}

// The value of `name="..."` in a header line, or nullopt.
std::optional<std::string> quotedParameter(const std::string& line, const std::string& name)
{
    // Returns the first match. For example, name "name" in `form-data; name="photo";
    // filename="a.jpg"` gives photo.
    const std::string key = name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t close = line.find('"', at + key.size());
    if (close == std::string::npos)
        return std::nullopt;
    return line.substr(at + key.size(), close - at - key.size());
}

}

// The server hands each request it takes to answer(), so every record answer() touches is guarded
// by m_mutex.
FakeFlickr::FakeFlickr()
    : m_server(std::make_unique<LoopbackHttpServer>([this](const Request& request) { return answer(request); },
                                                    LoopbackHttpServer::Transport::Tls))
{
}

FakeFlickr::~FakeFlickr()
{
    // Releasing held uploads first lets a request waiting in answer() return at once, instead of
    // sitting out the hang limit while the server shuts down.
    holdUploads(false);
    m_server.reset();
}

FlickrSignIn::Settings FakeFlickr::settings() const
{
    // Every endpoint points at the loopback server, so the sign-in, REST calls and uploads all
    // reach this fake.
    return {apiKey,
            sharedSecret,
            {m_server->url("/services/rest"), m_server->url("/services/oauth/request_token"),
             m_server->url("/services/oauth/authorize"), m_server->url("/services/oauth/access_token"),
             m_server->url("/services/upload/")}};
}

std::vector<std::string> FakeFlickr::calls() const
{
    // Copies are returned so a test can read them while requests keep arriving on the server's
    // side.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeFlickr::Upload> FakeFlickr::uploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads;
}

std::vector<net::QueryItems> FakeFlickr::posts() const
{
    std::lock_guard lock(m_mutex);
    return m_posts;
}

std::vector<std::string> FakeFlickr::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

// Passing nullopt brings back the default answer for that slot.
void FakeFlickr::setReply(std::optional<Reply>& slot, std::optional<Reply> reply)
{
    std::lock_guard lock(m_mutex);
    slot = std::move(reply);
}

void FakeFlickr::setUploadReply(std::optional<Reply> reply) { setReply(m_uploadReply, std::move(reply)); }
void FakeFlickr::setPostReply(std::optional<Reply> reply) { setReply(m_postReply, std::move(reply)); }
void FakeFlickr::setGetReply(std::optional<Reply> reply) { setReply(m_getReply, std::move(reply)); }
void FakeFlickr::setAccessTokenReply(std::optional<Reply> reply) { setReply(m_accessTokenReply, std::move(reply)); }

// The flag changes under the lock and the notification follows after unlocking. The waiter in
// answer() rechecks m_held, so a missed wake-up cannot keep it held.
void FakeFlickr::holdUploads(bool held)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_released.notify_all();
}

// Reads a header of the form `OAuth k="v", k2="v2"`, percent-decoding both keys and values; a part
// that fails to decode becomes empty. For example, `OAuth oauth_token="abc", oauth_nonce="x%2By"`
// gives (oauth_token, abc) and (oauth_nonce, x+y). Any other scheme gives no items.
net::QueryItems FakeFlickr::authorizationParameters(const std::string& header)
{
    net::QueryItems items;
    if (!header.starts_with("OAuth "))
        return items;
    // Starts at 6, the length of "OAuth ".
    size_t at = 6;
    while (at < header.size()) {
        const size_t equals = header.find("=\"", at);
        const size_t close = header.find('"', equals + 2);
        if (equals == std::string::npos || close == std::string::npos)
            break;
        items.emplace_back(net::percentDecode(header.substr(at, equals - at)).valueOr(""),
                           net::percentDecode(header.substr(equals + 2, close - equals - 2)).valueOr(""));
        // Skips the comma and spaces to reach the next key. If nothing follows, at becomes npos
        // and the loop ends.
        at = header.find_first_not_of(", ", close + 1);
    }
    return items;
}

// Rebuilds the base string from the OAuth parameters plus the signed form fields, then compares
// its HMAC-SHA1 with oauth_signature. A foreign consumer key fails before any hashing.
bool FakeFlickr::signatureHolds(const std::string& method, const std::string& url, const net::QueryItems& oauth,
                                const net::QueryItems& fields, const std::string& tokenSecret)
{
    if (::flickr::valueOf(oauth, "oauth_consumer_key") != apiKey)
        return false;
    net::QueryItems signedPairs = oauth;
    signedPairs.insert(signedPairs.end(), fields.begin(), fields.end());
    const std::string base = net::oauth1::signatureBaseString(method, url, signedPairs);
    return ::flickr::valueOf(oauth, "oauth_signature")
        == net::oauth1::hmacSha1Signature(base, sharedSecret, tokenSecret);
}

// A part with a filename becomes the file (field name, name, type and bytes). Every other part is
// added to fields in order. On failure, fault describes the first problem found and nullopt is
// returned.
std::optional<FakeFlickr::Upload> FakeFlickr::readMultipart(const Request& request, std::string& fault) const
{
    const std::string type = request.header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    if (!type.starts_with(prefix)) {
        fault = "not a multipart form: " + type;
        return std::nullopt;
    }
    const std::string delimiter = "--" + type.substr(prefix.size());
    const std::string& body = request.body;
    const std::string closing = "\r\n" + delimiter + "--\r\n";
    if (!body.starts_with(delimiter + "\r\n") || !body.ends_with(closing)) {
        fault = "the body does not open and close with the boundary";
        return std::nullopt;
    }
    Upload upload;
    // Skips the opening delimiter and its CRLF.
    size_t at = delimiter.size() + 2;
    const size_t end = body.size() - closing.size();
    while (at <= end) {
        // Parts are separated by CRLF, delimiter, CRLF. The last part runs up to the closing
        // delimiter.
        size_t next = body.find("\r\n" + delimiter + "\r\n", at);
        if (next == std::string::npos || next > end)
            next = end;
        const std::string part = body.substr(at, next - at);
        const size_t headersEnd = part.find("\r\n\r\n");
        if (headersEnd == std::string::npos) {
            fault = "a part without headers";
            return std::nullopt;
        }
        const std::string headers = part.substr(0, headersEnd);
        std::string content = part.substr(headersEnd + 4);
        const auto name = quotedParameter(headers, "name");
        if (!headers.starts_with("Content-Disposition: form-data; ") || !name) {
            fault = "a part without its disposition";
            return std::nullopt;
        }
        if (auto fileName = quotedParameter(headers, "filename")) {
            const size_t typeAt = headers.find("\r\nContent-Type: ");
            upload.fileField = *name;
            upload.fileName = *fileName;
            // 16 is the length of "\r\nContent-Type: ". The type is taken as the whole rest of the
            // headers.
            upload.fileType = typeAt == std::string::npos ? "" : headers.substr(typeAt + 16);
            upload.file = std::move(content);
        } else {
            upload.fields.emplace_back(*name, std::move(content));
        }
        // Steps over CRLF, delimiter and CRLF. After the last part, next equals end, so at passes
        // end and the loop stops.
        at = next + delimiter.size() + 4;
    }
    return upload;
}

FakeFlickr::Reply FakeFlickr::answer(const Request& request)
{
    // The lock is held for the whole answer, except while an upload waits in wait_for. That wait
    // releases it, so the accessors and holdUploads can still run then.
    std::unique_lock lock(m_mutex);
    const size_t mark = request.target.find('?');
    const std::string path = request.target.substr(0, mark);
    const net::QueryItems oauth = authorizationParameters(request.header("Authorization"));
    bool knownToken = false;
    const std::string tokenSecret = tokenSecretOf(::flickr::valueOf(oauth, "oauth_token"), knownToken);
    // The URL keeps the query string, so a signed GET is checked against the same URL it was sent
    // to.
    const std::string url = m_server->url(request.target);
    auto check = [&](const std::string& what, const net::QueryItems& fields) {
        if (!knownToken || !signatureHolds(request.method, url, oauth, fields, tokenSecret))
            m_faults.push_back(what + ": the signature does not hold");
    };
    static const std::string ok = R"(<?xml version="1.0" encoding="utf-8" ?><rsp stat="ok">)";

    if (path == "/services/oauth/request_token") {
        m_calls.push_back("request_token");
        check("request_token", {});
        // The request must carry the application's callback URL, or the flow could not return to
        // it.
        if (::flickr::valueOf(oauth, "oauth_callback") != FlickrSignIn::callbackURL)
            m_faults.push_back("request_token: callback");
        return Reply{200,
                     {},
                     std::string("oauth_callback_confirmed=true&oauth_token=") + requestToken
                         + "&oauth_token_secret=" + requestSecret};
    }
    if (path == "/services/oauth/access_token") {
        m_calls.push_back("access_token");
        check("access_token", {});
        // Any token other than the request token, or a wrong verifier, is refused the way Flickr
        // refuses it.
        if (::flickr::valueOf(oauth, "oauth_token") != requestToken
            || ::flickr::valueOf(oauth, "oauth_verifier") != verifier)
            return Reply{401, {}, "oauth_problem=token_rejected"};
        // A replaced answer applies only after the token and verifier have passed.
        if (m_accessTokenReply)
            return *m_accessTokenReply;
        return Reply{200,
                     {},
                     std::string("fullname=Ann&oauth_token=") + accessToken + "&oauth_token_secret=" + accessSecret
                         + "&user_nsid=1%40N00&username=ann"};
    }
    if (path == "/services/upload/" && request.method == "POST") {
        m_calls.push_back("upload");
        std::string fault;
        std::optional<Upload> upload = readMultipart(request, fault);
        if (!upload) {
            m_faults.push_back("upload: " + fault);
            return Reply{400, {}, ""};
        }
        // The file is not signed; every other part is.
        check("upload", upload->fields);
        m_uploads.push_back(*upload);
        // Returns once released or after hangLimitDuration, whichever comes first. The upload is
        // then answered either way.
        m_released.wait_for(lock, hangLimitDuration, [this] { return !m_held; });
        if (m_uploadReply)
            return *m_uploadReply;
        // Each default answer takes the next id from m_nextPhotoID, so successive uploads get
        // consecutive ids.
        return Reply{200, {}, ok + "<photoid>" + std::to_string(m_nextPhotoID++) + "</photoid></rsp>"};
    }
    if (path == "/services/rest" && request.method == "GET") {
        // The query is read only for the method name. Its values are signed through the URL
        // instead.
        const net::QueryItems query =
            net::parseQuery(mark == std::string::npos ? "" : request.target.substr(mark + 1)).valueOr({});
        m_calls.push_back("rest " + ::flickr::valueOf(query, "method"));
        check("rest", {});
        if (m_getReply)
            return *m_getReply;
        return Reply{200, {}, ok + R"(<user id="1@N00"><username>ann</username></user></rsp>)"};
    }
    if (path == "/services/rest" && request.method == "POST") {
        net::QueryItems form = net::parseQuery(request.body).valueOr({});
        m_calls.push_back("rest " + ::flickr::valueOf(form, "method"));
        if (request.header("Content-Type") != "application/x-www-form-urlencoded")
            m_faults.push_back("rest: content type");
        // The form's fields, method included, are part of the signed pairs.
        check("rest", form);
        m_posts.push_back(form);
        if (m_postReply)
            return *m_postReply;
        return Reply{200, {}, ok + "</rsp>"};
    }
    // Anything else is recorded as method and path, then answered 404.
    m_calls.push_back(request.method + " " + path);
    return Reply{404, {}, ""};
}
