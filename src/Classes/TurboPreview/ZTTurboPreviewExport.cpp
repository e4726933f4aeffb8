#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"

#include "src/Classes/TurboPreview/TurboPreviewAlerts.h"

#include "platform/av/media/Asset.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"

namespace {

std::optional<std::pair<Size, AffineTransform>> firstVideoTrack(av::Asset& asset)
{
    auto tracks = asset.tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return std::nullopt;
    return std::pair{tracks.front()->naturalSize(), tracks.front()->preferredTransform()};
}

}

int ZTTurboPreviewController::getVideoOrientationFromAsset(av::Asset& asset)
{
    auto track = firstVideoTrack(asset);
    return track ? turboframes::videoOrientationOfTrack(track->first, track->second) : 0;
}

int ZTTurboPreviewController::imageOrientationForVideoAsset(av::Asset& asset)
{
    return turboframes::imageOrientationCodeOfTrack(firstVideoTrack(asset));
}

void ZTTurboPreviewController::exportAsVideo()
{
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    const std::filesystem::path movie = m_sourceFilePath;
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [movie] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Video,
                                                                                         movie);
        },
        [weak](Result<void> saved) {
            dispatch::mainQueue().async([weak, saved] {
                auto controller = weak.lock();
                if (!saved) {
                    zlog::error("The burst movie was not saved to the photo library: ", saved.error().message);
                    return;
                }
                if (!controller)
                    return;
                auto alert = std::make_shared<ui::AlertView>(
                    localized("Video Export"), localized("Video successfully saved in camera roll."),
                    controller->m_alerts, localized("Ok"), std::vector<std::string>{});
                alert->show();
            });
        });
}
