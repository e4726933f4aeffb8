/*
 * Keeps one process-wide access record for video and one for audio behind a single mutex, filled
 * from the environment on the first use after start or after a reset. Every public call takes that
 * mutex and then goes through accessLocked. A request changes only an undecided status, and its
 * answer reaches the completion later on a global queue.
 */
#include "platform/av/capture/device/CaptureAuthorization.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace av {

namespace {

// `grant` is the answer a request gets while the status is undecided; `requests` counts only those
// requests, not the ones answered from a decided status.
struct Access {
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    bool grant = true;
    int requests = 0;
};

struct State {
    std::mutex mutex;   // guards the two entries
    Access video;
    Access audio;
    // False until accessLocked has read the environment; reset clears it so the next call reads it
    // again.
    bool loaded = false;
};

State& state()
{
    // A function-local static, built once on first call, so callers in any order or thread share
    // the one record.
    static State s;
    return s;
}

AuthorizationStatus statusFromEnvironment()
{
    const char* value = std::getenv("ZENTRIX_CAMERA_ACCESS");
    // Unset, empty or "authorized" all give Authorized; any value not matched below, not only
    // "notDetermined", gives NotDetermined.
    if (!value || !*value || !std::strcmp(value, "authorized"))
        return AuthorizationStatus::Authorized;
    if (!std::strcmp(value, "denied"))
        return AuthorizationStatus::Denied;
    if (!std::strcmp(value, "restricted"))
        return AuthorizationStatus::Restricted;
    return AuthorizationStatus::NotDetermined;
}

Access& accessLocked(MediaType mediaType)
{
    State& s = state();
    if (!s.loaded) {
        const char* answer = std::getenv("ZENTRIX_CAMERA_ANSWER");
        // Only the exact value "deny" refuses; "Deny" or any other value grants.
        bool grant = !answer || std::strcmp(answer, "deny") != 0;
        // Both entries start from the same settings with a request count of 0, then change
        // independently.
        s.video = {statusFromEnvironment(), grant, 0};
        s.audio = s.video;
        s.loaded = true;
    }
    // Every media type but Video shares the audio entry. The caller must hold the state's mutex.
    return mediaType == MediaType::Video ? s.video : s.audio;
}

}

AuthorizationStatus CaptureAuthorization::status(MediaType mediaType)
{
    std::lock_guard lock(state().mutex);
    return accessLocked(mediaType).status;
}

void CaptureAuthorization::requestAccess(MediaType mediaType, std::function<void(bool granted)> completion)
{
    bool granted;
    {
        std::lock_guard lock(state().mutex);
        Access& access = accessLocked(mediaType);
        // A decided status is left as it is: a Denied entry with `grant` true still answers false
        // and is not counted.
        if (access.status == AuthorizationStatus::NotDetermined) {
            ++access.requests;
            access.status = access.grant ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        }
        granted = access.status == AuthorizationStatus::Authorized;
    }
    // The completion runs later and outside the lock, so it may call back into this class.
    if (completion)
        dispatch::globalQueue().async([completion = std::move(completion), granted] { completion(granted); });
}

void CaptureAuthorization::setStatus(MediaType mediaType, AuthorizationStatus status)
{
    std::lock_guard lock(state().mutex);
    accessLocked(mediaType).status = status;
}

void CaptureAuthorization::setAnswerWhenAsked(MediaType mediaType, bool grant)
{
    std::lock_guard lock(state().mutex);
    accessLocked(mediaType).grant = grant;
}

int CaptureAuthorization::requestCount(MediaType mediaType)
{
    std::lock_guard lock(state().mutex);
    return accessLocked(mediaType).requests;
}

void CaptureAuthorization::reset()
{
    std::lock_guard lock(state().mutex);
    // Only marks the record stale: setStatus overrides, answers and request counts are all
    // replaced from the environment on the next call.
    state().loaded = false;
}

}
