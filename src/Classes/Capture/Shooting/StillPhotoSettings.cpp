/*
 * Builds the capture settings for one still photo from a StillPhotoRequest and what the photo
 * output supports. stillPhotoKind picks the kind, chosenPhotoDimensions picks a size, and
 * stillPhotoSettings joins them into one av::PhotoSettings per kind. Before a size is chosen,
 * sizes larger than the output's largest photo are dropped, so the size asked for never exceeds
 * it. Portrait and RAW set the chosen size or an empty one; standard sets a size only when one was
 * chosen, and live photos set none.
 */
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"

#include <algorithm>

#include "platform/foundation/UUID.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"

StillPhotoKind stillPhotoKind(const StillPhotoRequest& request)
{
    // The order of tests decides mixed requests: portrait with RAW is Portrait, and RAW counts
    // only when neither portrait nor live is on.
    if (request.portraitSetting)
        return StillPhotoKind::Portrait;
    if (request.livePhotoMode)
        return StillPhotoKind::LivePhoto;
    if (request.rawEnabled)
        return StillPhotoKind::RAW;
    return StillPhotoKind::Standard;
}

std::optional<av::Dimensions> chosenPhotoDimensions(const StillPhotoRequest& request)
{
    return capturerules::nearestPhotoDimensions(request.supportedMaxPhotoDimensions, request.resolutionWidth);
}

av::PhotoSettings stillPhotoSettings(const av::PhotoOutput& output, const StillPhotoRequest& request,
                                     const std::filesystem::path& temporaryFolder)
{
    // The caller's request stays untouched; only this copy loses the sizes too large for the
    // output.
    StillPhotoRequest fitting = request;
    // When the output reports a zero largest size, no size is dropped.
    if (const av::Dimensions largest = output.maxPhotoDimensions(); !largest.isZero())
        std::erase_if(fitting.supportedMaxPhotoDimensions, [&](const av::Dimensions& size) {
            // Sizes are compared by pixel area, using 64-bit products: with a largest of
            // 4032x3024, 8064x6048 is dropped and 4032x3024 is kept.
            return int64_t(size.width) * size.height > int64_t(largest.width) * largest.height;
        });
    const std::optional<av::Dimensions> chosen = chosenPhotoDimensions(fitting);
    const std::vector<av::PhotoCodec> codecs = output.availablePhotoCodecTypes();
    const bool hasHEVC = std::find(codecs.begin(), codecs.end(), av::PhotoCodec::HEVC) != codecs.end();
    switch (stillPhotoKind(request)) {
    case StillPhotoKind::Portrait: {
        av::PhotoSettings settings = av::PhotoSettings::photoSettingsWithFormat(av::PhotoCodec::HEVC);
        settings.setDepthDataDeliveryEnabled(output.isDepthDataDeliveryEnabled());
        settings.setPortraitEffectsMatteDeliveryEnabled(output.isPortraitEffectsMatteDeliveryEnabled());
        settings.setMaxPhotoDimensions(chosen.value_or(av::Dimensions{}));
        return settings;
    }
    case StillPhotoKind::LivePhoto: {
        av::PhotoSettings settings = hasHEVC ? av::PhotoSettings::photoSettingsWithFormat(av::PhotoCodec::HEVC)
                                             : av::PhotoSettings::photoSettings();
        // Each live photo gets its own movie file, named by a new UUID, so a run's movies do not
        // overwrite one another.
        settings.setLivePhotoMovieFileURL(temporaryFolder / (newUUIDString() + ".mov"));
        return settings;
    }
    case StillPhotoKind::RAW: {
        const std::vector<uint32_t> rawFormats = output.availableRawPhotoPixelFormatTypes();
        av::PhotoSettings settings =
            av::PhotoSettings::photoSettingsWithRawPixelFormatType(rawFormats.empty() ? 0 : rawFormats.front());
        settings.setMaxPhotoDimensions(chosen.value_or(av::Dimensions{}));
        return settings;
    }
    case StillPhotoKind::Standard: break;
    }
    av::PhotoSettings settings = av::PhotoSettings::photoSettings();
    if (output.isStillImageStabilizationSupported())
        settings.setAutoStillImageStabilizationEnabled(false);
    settings.setPhotoQualityPrioritization(av::QualityPrioritization::Speed);
    settings.setAutoRedEyeReductionEnabled(false);
    settings.setAutoVirtualDeviceFusionEnabled(false);
    settings.setAutoDualCameraFusionEnabled(false);
    // The front camera has no flash (its flash is the white screen): a mode the camera lacks would refuse the shot.
    const std::vector<av::FlashMode> flashModes = output.supportedFlashModes();
    if (std::find(flashModes.begin(), flashModes.end(), request.flashMode) != flashModes.end())
        settings.setFlashMode(request.flashMode);
    // When no size is chosen, the settings keep their default size.
    if (chosen)
        settings.setMaxPhotoDimensions(*chosen);
    return settings;
}
