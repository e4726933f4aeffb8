/*
 * Sends HTTP requests through libcurl, either on the caller's thread or on a background queue,
 * with a URL cache in front of GET requests. send looks in the cache as the request's policy
 * allows, calls load, and stores successful GET answers; sendAsync runs send on a background
 * global queue and hands the result to the completion queue's dispatcher. load builds one easy
 * handle per request: the body collects into the response up to an optional cap, only the final
 * answer's headers are kept, and upload progress is reported on change. The certificate authority
 * file is state shared between threads, guarded by a mutex and read once per load.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/URLCache.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace net {

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Each char goes through unsigned char before tolower, so bytes above 127 are valid arguments.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct BodySink {
    std::vector<uint8_t>& body;
    size_t cap;   // 0: none
    bool overflowed = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto& sink = *static_cast<BodySink*>(target);
    // With a cap of 1000 and 900 bytes held, a 200-byte chunk would make 1100, so the whole chunk
    // is refused and the body never passes the cap; overflowed lets load tell this from other
    // failures.
    if (sink.cap && sink.body.size() + size * count > sink.cap) {
        sink.overflowed = true;
        return 0;   // libcurl ends the exchange
    }
    sink.body.insert(sink.body.end(), data, data + size * count);
    return size * count;
}

// Keeps the headers of the last answer only, so those of a redirection are dropped.
size_t appendHeader(char* data, size_t size, size_t count, void* target)
{
    auto& headers = *static_cast<HttpHeaders*>(target);
    std::string line(data, size * count);
    // Header lines arrive ending in CR LF, which are stripped before parsing.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        // Only leading spaces and tabs go; a value of nothing but blanks becomes empty, since
        // erase up to npos clears it.
        value.erase(0, value.find_first_not_of(" \t"));
        headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

// report is held by reference, so the sink must not outlive the request it reads from; total is
// the request body's size.
struct ProgressSink {
    const std::function<void(uint64_t, uint64_t)>& report;
    uint64_t total;
    curl_off_t lastSent = -1;
};

// Only the last argument, the bytes uploaded so far, is used; returning 0 lets the transfer go on.
int reportProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto& sink = *static_cast<ProgressSink*>(target);
    // libcurl calls back often without news; only a change is reported.
    if (sent != sink.lastSent && sent >= 0) {
        sink.lastSent = sent;
        sink.report(uint64_t(sent), sink.total);
    }
    return 0;
}

}

// The first header whose name matches in any case; an absent header and an empty value both give
// an empty string.
std::string HttpResponse::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return {};
}

HttpClient& HttpClient::shared()
{
    // Never destroyed: requests run on other threads until the very end of the process.
    static auto* client = new HttpClient;
    return *client;
}

Result<HttpResponse> HttpClient::send(const HttpRequest& request)
{
    // Only GET answers are read from or written to the cache. ReturnCacheDataElseLoad answers from
    // the cache without the network, ReloadIgnoringCacheData loads without storing, and any other
    // policy loads and stores; a failed load is never stored.
    const bool cacheable = request.method == "GET";
    if (cacheable && request.cachePolicy == CachePolicy::ReturnCacheDataElseLoad)
        if (auto cached = URLCache::shared().cachedResponse(request.url))
            return *cached;

    Result<HttpResponse> response = load(request);
    if (response && cacheable && request.cachePolicy != CachePolicy::ReloadIgnoringCacheData)
        URLCache::shared().storeCachedResponse(request.url, *response);
    return response;
}

void HttpClient::sendAsync(HttpRequest request, Completion completion, dispatch::Queue& completionQueue)
{
    // The dispatcher is taken on the calling thread, before the work moves to the background
    // queue.
    dispatch::Queue::Dispatcher deliver = completionQueue.dispatcher();
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([this, request = std::move(request), completion = std::move(completion), deliver] {
            // The result sits behind a shared pointer, so the delivered closure carries it by
            // pointer and the completion takes it by move.
            auto response = std::make_shared<Result<HttpResponse>>(send(request));
            deliver([completion, response] { completion(std::move(*response)); });
        });
}

void HttpClient::setCertificateAuthorityFile(std::string pemFile)
{
    std::lock_guard lock(m_mutex);
    m_certificateAuthorityFile = std::move(pemFile);
}

std::string HttpClient::certificateAuthorityFile() const
{
    std::lock_guard lock(m_mutex);
    return m_certificateAuthorityFile;
}

Result<HttpResponse> HttpClient::load(const HttpRequest& request)
{
    if (request.httpsOnly && request.url.rfind("https://", 0) != 0)
        return makeError("Refused a request that is not HTTPS", httpErrorNotHttps);

    CurlHandle curl = makeCurlHandle();
    if (!curl)
        return makeError("Cannot start a request to " + request.url);

    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& [name, value] : request.headers)
        headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    const bool sendsBody = request.method != "GET" && request.method != "HEAD";
    // A body goes at once: waiting for "100 Continue" only costs a round trip, or a second with servers that
    // never send it.
    if (sendsBody)
        headers.reset(curl_slist_append(headers.release(), "Expect:"));

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    const char* protocols = request.httpsOnly ? "https" : "http,https";
    // Limiting redirects to the same protocols keeps an HTTPS-only request from being redirected
    // to plain HTTP.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // A local copy, read once under the lock, keeps the string that c_str points into alive until
    // perform returns.
    const std::string authorities = certificateAuthorityFile();
    if (!authorities.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, authorities.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);   // time-outs without signals: requests run on worker threads
    // Seconds to milliseconds: a timeout of 2.5 becomes 2500.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.timeout * 1000));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    // The sink writes straight into response.body and lives on this stack until perform returns.
    BodySink sink{response.body, request.maxBodyBytes};
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // An empty string lets libcurl offer every encoding it supports and decode the answer, so the
    // body and its cap count decoded bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    ProgressSink progress{request.uploadProgress, request.body.size()};
    if (request.uploadProgress && sendsBody) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method == "POST")
            curl_easy_setopt(h, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // The size is given so libcurl does not measure the body as a C string and stop at its
        // first zero byte.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    if (CURLcode code = curl_easy_perform(h); code != CURLE_OK) {
        // A refused chunk makes perform fail, so the cap is checked first to report it as too
        // large rather than as a transport error.
        if (sink.overflowed)
            return makeError(request.method + " " + request.url + " failed: the answer is larger than "
                                 + std::to_string(request.maxBodyBytes) + " bytes",
                             httpErrorTooLarge);
        std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
        return makeError(request.method + " " + request.url + " failed: " + why,
                         code == CURLE_OPERATION_TIMEDOUT ? httpErrorTimedOut : httpErrorTransport);
    }
    // After followed redirections, the status and the effective URL are those of the final answer.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    char* effectiveUrl = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    response.url = effectiveUrl ? effectiveUrl : request.url;
    return response;
}

}
