/*
 * Reads a movie's first video track for its natural size and preferred transform, and hands these
 * to the turboframes helpers for the recording orientation, an image orientation code and a crop
 * transform. saveToPhotoLibrary asks the shared photo library to add the movie file as a video
 * resource, then moves to the main queue to log a failure or call back. applyCropToVideoWithAsset
 * builds a one-instruction video composition whose render is the rectangle's size. It sets up an
 * export session over the given range and reports the outcome on the main queue.
 */
#include "src/Classes/TurboPreview/TurboMovieExport.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"

namespace {

// Only the first video track counts. The result is nullopt when the asset has none, and callers
// turn that into orientation 0 or pass it on to turboframes as it is.
std::optional<std::pair<Size, AffineTransform>> firstVideoTrack(av::Asset& asset)
{
    auto tracks = asset.tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return std::nullopt;
    return std::pair{tracks.front()->naturalSize(), tracks.front()->preferredTransform()};
}

}

int TurboMovieExport::getVideoOrientationFromAsset(av::Asset& asset)
{
    auto track = firstVideoTrack(asset);
    // A movie with no video track gives 0.
    return track ? turboframes::videoOrientationOfTrack(track->first, track->second) : 0;
}

int TurboMovieExport::imageOrientationForVideoAsset(av::Asset& asset)
{
    // The optional goes to turboframes unchanged, so the no-track case is decided there.
    return turboframes::imageOrientationCodeOfTrack(firstVideoTrack(asset));
}

void TurboMovieExport::saveToPhotoLibrary(const std::filesystem::path& movie, std::function<void()> saved)
{
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [movie] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Video,
                                                                                         movie);
        },
        [saved = std::move(saved)](Result<void> result) {
            // Both the failure log and `saved` run on the main queue, whatever queue the library
            // answers on.
            dispatch::mainQueue().async([saved, result] {
                // On failure `saved` is never called, so the caller hears nothing.
                if (!result) {
                    zlog::error("The burst movie was not saved to the photo library: ", result.error().message);
                    return;
                }
                if (saved)
                    saved();
            });
        });
}

std::shared_ptr<av::AssetExportSession>
TurboMovieExport::applyCropToVideoWithAsset(const std::shared_ptr<av::Asset>& asset, const Rect& rect,
                                            const MediaTimeRange& range, const std::filesystem::path& outputURL,
                                            std::shared_ptr<av::AssetExportSession> existing, CropCompletion completion)
{
    // With no asset or no video track, the orientation falls to 0 and the size to zero, and both
    // reach cropTransform as they are.
    auto track = asset ? firstVideoTrack(*asset) : std::nullopt;
    const int orientation = track ? turboframes::videoOrientationOfTrack(track->first, track->second) : 0;
    std::optional<AffineTransform> transform =
        turboframes::cropTransform(orientation, track ? track->first : Size{}, rect);
    if (!transform) {
        zlog::info("no supported orientation has been found in this video");
        // The fallback only moves the rectangle's top left to the origin: a rect at (100, 50)
        // gives a translation of (-100, -50). Since renderSize is rect.size, the render then shows
        // exactly that rectangle, not turned.
        transform = AffineTransform::translation(-rect.x(), -rect.y());
    }
    av::VideoComposition composition;
    // Each rendered frame lasts 1/30 s, that is 30 frames a second.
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

    (void)beneath::remove(outputURL);
    // A session passed in is reconfigured and reused; otherwise a new highest-quality one is made.
    // When none can be made, nullptr is returned and the completion is never called.
    auto session = existing ? std::move(existing)
                            : av::AssetExportSession::create(asset, av::AssetExportSession::presetHighestQuality);
    if (!session)
        return nullptr;
    session->setVideoComposition(std::move(composition));
    session->setOutputPath(outputURL);
    session->setOutputFileType(av::FileType::QuickTimeMovie);
    session->setTimeRange(range);
    // An empty output path gives a configured session that has not been started, and no completion
    // call ever comes.
    if (outputURL.empty())
        return session;
    // The block captures the session, which keeps it alive until the export ends and its status
    // can be read.
    session->exportAsynchronously([session, outputURL, completion = std::move(completion)] {
        dispatch::mainQueue().async([session, outputURL, completion] {
            // Any status other than Failed or Cancelled counts as success and hands back
            // outputURL. A cancel reports no error.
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
            default:
                if (completion)
                    completion(true, std::nullopt, outputURL);
            }
        });
    });
    return session;
}
