/*
 * Turns each kind of Flickr exchange (REST GET or POST, multipart upload, request token, access
 * token) into an Exchange. start() makes that into one signed HTTPS request and sends it on a
 * background queue. finish() reads the answer there into an Outcome, then posts it to the main
 * queue, which clears the busy flag and calls the delegate. The busy flag is set in start() and
 * cleared only on that main-queue delivery, so a request carries one exchange at a time.
 */
#include "platform/services/FlickrAPIRequest.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/MultipartForm.h"
#include "platform/services/FlickrResponse.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Flickr's codes for a refused signature or token, or a token without the permission asked.
constexpr std::array authenticationCodes{96, 97, 98, 99};

// The size cap counts as an unreadable answer. Every other transport failure keeps the transport's
// own message; both carry code 0.
FlickrError transportOrBadResponse(const Error& error)
{
    if (error.code == net::httpErrorTooLarge)
        return {FlickrErrorKind::BadResponse, 0, "The answer is too large"};
    return {FlickrErrorKind::Transport, 0, error.message};
}

// An answer that is not 200: refused credentials, a server unavailable, or something unreadable.
std::optional<FlickrError> statusError(long status)
{
    // For example, 401 gives Authentication with code 401, 503 gives Transport with 503, and 404
    // gives BadResponse with 404.
    if (status == 200)
        return std::nullopt;
    const std::string description = "Flickr answered with status " + std::to_string(status);
    if (status == 401 || status == 403)
        return FlickrError{FlickrErrorKind::Authentication, int(status), description};
    if (status >= 500)
        return FlickrError{FlickrErrorKind::Transport, int(status), description};
    return FlickrError{FlickrErrorKind::BadResponse, int(status), description};
}

}

// The constructor is private, so every request is owned by a shared_ptr. shared_from_this in start
// and finish depends on that.
std::shared_ptr<FlickrAPIRequest> FlickrAPIRequest::create(std::shared_ptr<FlickrAPIContext> context)
{
    return std::shared_ptr<FlickrAPIRequest>(new FlickrAPIRequest(std::move(context)));
}

// Held weakly, so the request never keeps its delegate alive. A delegate gone by delivery time
// simply hears nothing.
void FlickrAPIRequest::setDelegate(std::weak_ptr<FlickrAPIRequestDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<FlickrAPIRequestDelegate> FlickrAPIRequest::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::string FlickrAPIRequest::sessionInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionInfo;
}

void FlickrAPIRequest::setSessionInfo(std::string marker)
{
    std::lock_guard lock(m_mutex);
    m_sessionInfo = std::move(marker);
}

// True from a successful start until the main-queue delivery clears it, including when no delegate
// remains.
bool FlickrAPIRequest::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

// The fields are kept apart from the encoded body so the signer can cover them, while the body
// goes out as given.
FlickrAPIRequest::Exchange& FlickrAPIRequest::Exchange::post(net::QueryItems fields, std::string type,
                                                             std::string content)
{
    method = "POST";
    signedFields = std::move(fields);
    contentType = std::move(type);
    body = std::move(content);
    return *this;
}

// Reads the context's token at call time, so a token set later only applies to exchanges started
// after it.
net::oauth1::Credentials FlickrAPIRequest::tokenCredentials() const
{
    return {m_context->key(), m_context->sharedSecret(), m_context->OAuthToken(), m_context->OAuthTokenSecret()};
}

// "method" comes first, then the caller's arguments. All of them ride in the URL's query, which
// the signer receives with the URL; there is no body and there are no signed fields.
bool FlickrAPIRequest::callAPIMethodWithGET(const std::string& method, const net::QueryItems& arguments)
{
    net::QueryItems query{{"method", method}};
    query.insert(query.end(), arguments.begin(), arguments.end());
    return start(Exchange(Kind::Rest, m_context->endpoints().restURL + "?" + net::buildQuery(query)),
                 tokenCredentials());
}

// The same pairs become both the form body and the signed fields, so what is signed always matches
// what is sent.
bool FlickrAPIRequest::callAPIMethodWithPOST(const std::string& method, const net::QueryItems& arguments)
{
    net::QueryItems form{{"method", method}};
    form.insert(form.end(), arguments.begin(), arguments.end());
    const std::string body = net::buildQuery(form);
    return start(Exchange(Kind::Rest, m_context->endpoints().restURL)
                     .post(std::move(form), "application/x-www-form-urlencoded", body),
                 tokenCredentials());
}

// The arguments go into the form and into the signed fields. The image bytes are only in the body.
// The Upload kind turns on progress reports and the photo-id check.
bool FlickrAPIRequest::uploadImageStream(std::span<const uint8_t> image, const std::string& suggestedFilename,
                                         const std::string& MIMEType, const net::QueryItems& arguments)
{
    net::MultipartForm form = net::buildMultipartForm(arguments, {"photo", suggestedFilename, MIMEType, image});
    return start(Exchange(Kind::Upload, m_context->endpoints().uploadURL)
                     .post(arguments, std::move(form.contentType), std::move(form.body)),
                 tokenCredentials());
}

// Only the consumer key and secret sign this one, with an empty token and secret. The callback
// travels as an extra OAuth parameter.
bool FlickrAPIRequest::fetchOAuthRequestTokenWithCallbackURL(const std::string& callbackURL)
{
    return start(Exchange(Kind::RequestToken, m_context->endpoints().requestTokenURL),
                 {m_context->key(), m_context->sharedSecret(), {}, {}}, {{"oauth_callback", callbackURL}});
}

// The verifier from the callback is added as an extra OAuth parameter, next to the request token
// that signs.
bool FlickrAPIRequest::fetchOAuthAccessTokenWithRequestToken(const std::string& requestToken,
                                                             const std::string& requestTokenSecret,
                                                             const std::string& verifier)
{
    return start(Exchange(Kind::AccessToken, m_context->endpoints().accessTokenURL),
                 {m_context->key(), m_context->sharedSecret(), requestToken, requestTokenSecret},
                 {{"oauth_verifier", verifier}});
}

// Test and set happen under one lock, so of two racing calls only one starts and the other answers
// false.
bool FlickrAPIRequest::start(Exchange exchange, const net::oauth1::Credentials& credentials,
                             const net::QueryItems& extraOAuth)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return false;
        m_running = true;
    }
    // Every request is HTTPS only, capped at maxAnswerBytes (256 * 1024 = 262144 bytes), and
    // fetched fresh rather than from a cache.
    net::HttpRequest request(exchange.url);
    request.method = exchange.method;
    request.httpsOnly = true;
    request.timeout = m_timeout;
    request.maxBodyBytes = maxAnswerBytes;
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCacheData;
    // A new timestamp and nonce are taken for every exchange. The extra OAuth parameters add
    // oauth_callback or oauth_verifier to the signed header.
    request.headers.emplace_back("Authorization",
                                 net::oauth1::authorizationHeader(exchange.method, exchange.url, exchange.signedFields,
                                                                  credentials, net::oauth1::currentTimestamp(),
                                                                  net::oauth1::randomNonce(), extraOAuth));
    // Only the POST kinds set a content type; a GET exchange leaves it empty and sends no such
    // header.
    if (!exchange.contentType.empty())
        request.headers.emplace_back("Content-Type", exchange.contentType);
    request.body = std::move(exchange.body);
    // Each progress report is posted to the main queue, like every other delegate call. The
    // captured self keeps the request alive until the report is delivered.
    if (exchange.kind == Kind::Upload) {
        request.uploadProgress = [self = shared_from_this(),
                                  deliver = dispatch::mainQueue().dispatcher()](uint64_t sent, uint64_t total) {
            deliver([self, sent, total] {
                if (auto target = self->delegate())
                    target->flickrAPIRequestImageUploadSentBytes(*self, sent, total);
            });
        };
    }
    // The completion runs on a background-priority queue. The kind is captured by value because
    // the Exchange has already been moved into the request.
    net::HttpClient::shared().sendAsync(
        std::move(request),
        [self = shared_from_this(), kind = exchange.kind](Result<net::HttpResponse> answer) {
            self->finish(kind, answer);
        },
        dispatch::globalQueue(dispatch::Priority::Background));
    // True only means the exchange went out; its result reaches the delegate later.
    return true;
}

void FlickrAPIRequest::finish(Kind kind, const Result<net::HttpResponse>& answer)
{
    // The answer is read here, off the main queue (an answer near the size cap takes a while); only its outcome
    // goes to the delegate on the main queue.
    Outcome outcome = readAnswer(kind, answer);
    // The flag is cleared before the delegate is called, so a delegate may start the next exchange
    // on this request from inside its callback.
    dispatch::mainQueue().async([self = shared_from_this(), outcome = std::move(outcome)] {
        {
            std::lock_guard lock(self->m_mutex);
            self->m_running = false;
        }
        if (auto target = self->delegate())
            outcome(*self, *target);
    });
}

// Checks run in order: transport failure, HTTP status, then the body read according to the
// exchange's kind. Each failure becomes an Outcome that calls didFail.
FlickrAPIRequest::Outcome FlickrAPIRequest::readAnswer(Kind kind, const Result<net::HttpResponse>& answer)
{
    auto fail = [](FlickrError error) -> Outcome {
        return [error](FlickrAPIRequest& request, FlickrAPIRequestDelegate& target) {
            target.flickrAPIRequestDidFailWithError(request, error);
        };
    };

    if (!answer)
        return fail(transportOrBadResponse(answer.error()));
    if (auto error = statusError(answer->status))
        return fail(*error);

    // REST and upload answers are XML; the two token kinds answer form-encoded text.
    if (kind == Kind::Rest || kind == Kind::Upload) {
        Result<plist::Dict> response = flickr::parseRestResponse(answer->body);
        if (!response)
            return fail(
                {FlickrErrorKind::BadResponse, 0, "Flickr's answer cannot be read: " + response.error().message});
        // A missing "stat" reads as empty, which falls through to the "no status" failure below.
        const std::string stat = flickr::stringAtKeyPath(*response, "stat").value_or("");
        if (stat == "ok") {
            // An upload marked "ok" still fails when it names no photo.
            if (kind == Kind::Upload && flickr::uploadedPhotoID(*response).empty())
                return fail({FlickrErrorKind::BadResponse, 0, "Flickr's upload answer has no photo id"});
            return [response = std::move(*response)](FlickrAPIRequest& request, FlickrAPIRequestDelegate& target) {
                target.flickrAPIRequestDidCompleteWithResponse(request, response);
            };
        }
        if (stat != "fail")
            return fail({FlickrErrorKind::BadResponse, 0, "Flickr's answer has no status"});
        // Flickr's error is an element such as <err code="98" msg="..."/>, whose attributes become
        // strings. Code 98 is in authenticationCodes, so it yields Authentication; 105 yields Api.
        // A missing or non-numeric code reads as 0, which yields Api.
        const int code = std::atoi(flickr::stringAtKeyPath(*response, "err.code").value_or("0").c_str());
        const std::string message =
            flickr::stringAtKeyPath(*response, "err.msg").value_or("Flickr refused the request");
        const bool authentication =
            std::find(authenticationCodes.begin(), authenticationCodes.end(), code) != authenticationCodes.end();
        return fail({authentication ? FlickrErrorKind::Authentication : FlickrErrorKind::Api, code, message});
    }

    // parseTokenAnswer has already required a token and a secret, so both values below are filled.
    Result<net::QueryItems> tokens = flickr::parseTokenAnswer(answer->body);
    if (!tokens)
        return fail({FlickrErrorKind::BadResponse, 0, "Flickr's token answer was refused: " + tokens.error().message});
    const std::string token = flickr::valueOf(*tokens, "oauth_token");
    const std::string secret = flickr::valueOf(*tokens, "oauth_token_secret");
    // Only the exact text "true" confirms the callback; any other value, or none, fails.
    if (kind == Kind::RequestToken) {
        if (flickr::valueOf(*tokens, "oauth_callback_confirmed") != "true")
            return fail({FlickrErrorKind::BadResponse, 0, "Flickr did not confirm the callback address"});
        return [token, secret](FlickrAPIRequest& request, FlickrAPIRequestDelegate& target) {
            target.flickrAPIRequestDidObtainOAuthRequestToken(request, token, secret);
        };
    }
    // A name or id Flickr leaves out reaches the delegate as an empty string.
    return [token, secret, fullName = flickr::valueOf(*tokens, "fullname"),
            userName = flickr::valueOf(*tokens, "username"),
            nsid = flickr::valueOf(*tokens, "user_nsid")](FlickrAPIRequest& request, FlickrAPIRequestDelegate& target) {
        target.flickrAPIRequestDidObtainOAuthAccessToken(request, token, secret, fullName, userName, nsid);
    };
}
