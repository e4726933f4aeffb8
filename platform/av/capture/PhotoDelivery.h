#pragma once
#include <functional>
#include <memory>

namespace dispatch {
class SerialQueue;
}

namespace av {

class PhotoCaptureDelegate;
class PhotoOutput;
struct PhotoRequest;

// The pipeline's stages for a photo request: the capture callbacks, the photo's processing on a worker (the
// scene rendered into a sensor picture, coded with its metadata, depth and matte), the hand-back in order, and a
// live photo's movie once the clock has passed it. Every outcome, failures included, is told to the request's
// delegate, on the output's callback queue. Held by the output it delivers for.
class PhotoDelivery {
public:
    PhotoDelivery(PhotoOutput& output, std::shared_ptr<dispatch::SerialQueue> callbackQueue)
        : m_output(output), m_callbackQueue(std::move(callbackQueue))
    {
    }

    void captured(const PhotoRequest& request);
    // On a worker: the request's photos, or its failure.
    static void process(PhotoRequest& request);
    void deliver(const std::shared_ptr<PhotoRequest>& request);

private:
    void finishLivePhoto(const std::shared_ptr<PhotoRequest>& request);
    static void tell(const PhotoRequest& request, const std::function<void(PhotoCaptureDelegate&)>& call);

    PhotoOutput& m_output;
    std::shared_ptr<dispatch::SerialQueue> m_callbackQueue;
};

}
