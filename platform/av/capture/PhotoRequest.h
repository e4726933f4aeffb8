#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/capture/CapturePhoto.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/capture/device/CaptureHardware.h"

// A photo request as the photo output's parts share it: what the output supports and is switched to
// (PhotoOutput), checking and resolving a request (PhotoCapture), and the pipeline's stages that make and hand
// back its photos (PhotoDelivery). Each changes on its own; the request is what passes from one to the next.
namespace av {

namespace photooutput {

// Logs and throws the platform's exception for a request or a switch the output cannot take.
[[noreturn]] void raise(const std::string& reason);
bool contains(const std::vector<Dimensions>& list, Dimensions d);

}

struct PhotoRequest {
    PhotoRequest(PhotoSettings s, std::weak_ptr<PhotoCaptureDelegate> d)
        : settings(std::move(s)), delegate(std::move(d))
    {
    }
    PhotoSettings settings;
    std::weak_ptr<PhotoCaptureDelegate> delegate;
    ResolvedPhotoSettings resolved;
    std::optional<Error> error;
    SceneFrame frame;
    StillDescription still;
    std::optional<PhotoCodec> codec;
    uint32_t rawFormat = 0;
    bool depth = false;
    bool matte = false;
    Dimensions depthDimensions;
    double runLoopTime = 0;
    std::string contentIdentifier;
    std::shared_ptr<PixelBufferPool> picturePool;
    // Made by the pipeline's worker, handed back in order.
    std::vector<CapturePhoto> photos;
    std::optional<Error> failure;
};

}
