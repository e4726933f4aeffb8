#pragma once
#include <filesystem>
#include <optional>

#include "platform/av/capture/CapturePhoto.h"
#include "platform/av/capture/PhotoSettings.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

namespace av {

class PhotoOutput;

// What a photo request tells its delegate, in this order: will begin, will capture, did capture, each photo
// processed (RAW before processed), for a live photo the movie recorded and then written, and last did finish.
class PhotoCaptureDelegate {
public:
    virtual ~PhotoCaptureDelegate() = default;
    virtual void captureOutputWillBeginCapture(PhotoOutput&, const ResolvedPhotoSettings&) {}
    virtual void captureOutputWillCapturePhoto(PhotoOutput&, const ResolvedPhotoSettings&) {}
    virtual void captureOutputDidCapturePhoto(PhotoOutput&, const ResolvedPhotoSettings&) {}
    virtual void captureOutputDidFinishProcessingPhoto(PhotoOutput&, const CapturePhoto&, const std::optional<Error>&)
    {
    }
    virtual void captureOutputDidFinishRecordingLivePhotoMovie(PhotoOutput&, const std::filesystem::path&,
                                                               const ResolvedPhotoSettings&)
    {
    }
    virtual void captureOutputDidFinishProcessingLivePhotoToMovieFile(PhotoOutput&, const std::filesystem::path&,
                                                                      MediaTime /*duration*/,
                                                                      MediaTime /*photoDisplayTime*/,
                                                                      const ResolvedPhotoSettings&,
                                                                      const std::optional<Error>&)
    {
    }
    virtual void captureOutputDidFinishCapture(PhotoOutput&, const ResolvedPhotoSettings&, const std::optional<Error>&)
    {
    }
};

}
