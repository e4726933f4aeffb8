/*
 * Implements the controller's movie-level work: the two orientation queries, saving the whole
 * burst movie to the photo library, and exporting a cropped clip. Each of them starts from the
 * first video track's natural size and preferred transform, read by firstVideoTrack. They hand
 * those to the turboframes helpers, which give an orientation code or a crop transform. The save
 * and the crop export both finish on the main queue, so their callbacks may touch views.
 */
#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"

#include "src/Classes/TurboPreview/TurboPreviewAlerts.h"

#include "platform/av/media/Asset.h"
#include "platform/av/media/AssetExportSession.h"
#include "platform/av/media/AssetTrack.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"

namespace {

// Empty when the asset has no video track; callers then use orientation 0 or the helpers' no-track
// result.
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
    // A weak pointer, so a save still in progress does not keep a dismissed preview alive.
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
                // A failure is logged even when the controller is already gone; only the success
                // alert needs it.
                if (!saved) {
                    zlog::error("The burst movie was not saved to the photo library: ", saved.error().message);
                    return;
                }
                if (!controller)
                    return;
                // Has no extra buttons, so "Ok" is the only choice; m_alerts receives its button
                // callbacks.
                auto alert = std::make_shared<ui::AlertView>(
                    localized("Video Export"), localized("Video successfully saved in camera roll."),
                    controller->m_alerts, localized("Ok"), std::vector<std::string>{});
                alert->show();
            });
        });
}

std::shared_ptr<av::AssetExportSession> ZTTurboPreviewController::applyCropToVideoWithAsset(
    const std::shared_ptr<av::Asset>& asset, const Rect& rect, const MediaTimeRange& range,
    const std::filesystem::path& outputURL, std::shared_ptr<av::AssetExportSession> existing, CropCompletion completion)
{
    auto track = asset ? firstVideoTrack(*asset) : std::nullopt;
    const int orientation = track ? turboframes::videoOrientationOfTrack(track->first, track->second) : 0;
    std::optional<AffineTransform> transform =
        turboframes::cropTransform(orientation, track ? track->first : Size{}, rect);
    // An orientation the helper cannot handle falls back to a plain shift of the crop origin. For
    // example, a rect at (100, 50) is moved to (0, 0) and rendered unrotated into the rect's size.
    if (!transform) {
        zlog::info("no supported orientation has been found in this video");
        transform = AffineTransform::translation(-rect.x(), -rect.y());
    }
    av::VideoComposition composition;
    // The composition renders at 30 frames per second, whatever the source's own rate.
    composition.frameDuration = MediaTime::make(1, 30);
    composition.renderSize = rect.size;
    av::VideoCompositionInstruction instruction;
    instruction.timeRange = range;
    if (asset)
        if (auto tracks = asset->tracksWithMediaType(av::MediaType::Video); !tracks.empty()) {
            auto layer =
                av::VideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(*tracks[0]);
            layer.setTransform(*transform, MediaTime::zero());
            instruction.layerInstructions.push_back(std::move(layer));
        }
    composition.instructions.push_back(std::move(instruction));

    std::error_code ignored;
    // Clears the old output first, because the export does not overwrite a file. A missing file's
    // error is ignored on purpose.
    std::filesystem::remove(outputURL, ignored);
    auto session = existing ? std::move(existing)
                            : av::AssetExportSession::create(asset, av::AssetExportSession::presetHighestQuality);
    // A new session can fail to be created; the caller then gets nullptr and no completion.
    if (!session)
        return nullptr;
    session->setVideoComposition(std::move(composition));
    session->setOutputPath(outputURL);
    session->setOutputFileType(av::FileType::QuickTimeMovie);
    session->setTimeRange(range);
    // An empty output path gives back the configured session without starting it.
    if (outputURL.empty())
        return session;
    // The closure holds a strong pointer to the session, which keeps it alive until its status has
    // been read.
    session->exportAsynchronously([session, outputURL, completion = std::move(completion)] {
        dispatch::mainQueue().async([session, outputURL, completion] {
            switch (session->status()) {
            case av::AssetExportSession::Status::Failed:
                zlog::error("crop Export failed: ", session->error().message);
                if (completion)
                    completion(false, session->error(), {});
                break;
            case av::AssetExportSession::Status::Cancelled:
                zlog::info("crop Export canceled");
                if (completion)
                    completion(false, std::nullopt, {});
                break;
            // Any status other than failed or cancelled is reported as success with the output
            // path.
            default:
                if (completion)
                    completion(true, std::nullopt, outputURL);
            }
        });
    });
    return session;
}
