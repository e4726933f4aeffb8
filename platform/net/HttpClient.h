#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class CachePolicy {
    UseProtocolCachePolicy,    // always asks the server here: the cache serves only the policy below
    ReturnCacheDataElseLoad,   // a cached answer for the URL when there is one, else the server's (then cached)
    ReloadIgnoringCacheData,
};

struct HttpRequest {
    HttpRequest(std::string url = {}) : url(std::move(url)) {}

    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::string body;
    double timeout = 60;   // seconds for the whole exchange
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;
    // A longer answer ends the exchange with an error; 0: no cap.
    size_t maxBodyBytes = 0;
    // Refuses plain HTTP, for the URL and for every redirection; certificates are always checked.
    bool httpsOnly = false;
    // Called on the exchange's worker thread each time more of the body has gone out: the bytes sent so far
    // and the body's size.
    std::function<void(uint64_t sent, uint64_t total)> uploadProgress;
};

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;
    std::vector<uint8_t> body;
    std::string url;   // where the answer came from, after redirections
    bool fromCache = false;

    std::string bodyText() const { return {body.begin(), body.end()}; }
    // The value of the first header of that name, compared without case; empty when absent.
    std::string header(const std::string& name) const;
};

// Error::code of a failed exchange.
enum HttpErrorCode { httpErrorTransport = 1, httpErrorTimedOut = 2, httpErrorTooLarge = 3, httpErrorNotHttps = 4 };

// HTTP and HTTPS over libcurl. A transport failure (no such host, refused, timed out) is an error; an answer
// with any status, 404 or 500 included, is a response the caller judges.
class HttpClient {
public:
    static HttpClient& shared();

    // On the calling thread, blocking until the exchange ends or times out.
    Result<HttpResponse> send(const HttpRequest& request);

    // On a background global queue; `completion` runs on `completionQueue`.
    using Completion = std::function<void(Result<HttpResponse>)>;
    void sendAsync(HttpRequest request, Completion completion,
                   dispatch::Queue& completionQueue = dispatch::mainQueue());

    // Certificate authorities (a PEM file) trusted in place of the system's; empty: the system's. Tests trust
    // the certificate of their loopback server this way.
    void setCertificateAuthorityFile(std::string pemFile);

private:
    HttpClient() = default;   // the one shared client, so a request in flight never outlives it
    Result<HttpResponse> load(const HttpRequest& request);
    std::string certificateAuthorityFile() const;

    mutable std::mutex m_mutex;   // guards m_certificateAuthorityFile: requests read it from worker threads
    std::string m_certificateAuthorityFile;
};

}
