#pragma once
#include <functional>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/MediaType.h"

namespace av {

// Camera and microphone access as the user has granted it. The simulation starts from
// $ZENTRIX_CAMERA_ACCESS ("authorized", the default, "denied", "restricted" or "notDetermined"); a request
// while undecided is answered with $ZENTRIX_CAMERA_ANSWER ("grant", the default, or "deny"). Tests set both.
class CaptureAuthorization {
public:
    static AuthorizationStatus status(MediaType mediaType);
    // Asks the user when undecided, otherwise answers from the status; `completion` runs on a global queue.
    static void requestAccess(MediaType mediaType, std::function<void(bool granted)> completion);

    static void setStatus(MediaType mediaType, AuthorizationStatus status);
    static void setAnswerWhenAsked(MediaType mediaType, bool grant);
    // How many times the user was asked, for tests that check a second request is not made.
    static int requestCount(MediaType mediaType);
    // Back to the environment's settings.
    static void reset();
};

}
