#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/PhotoSettings.h"

// The photo settings of one shot, by capture mode: portrait (HEVC with depth and matte), live (HEVC when
// available, with a movie in the temporary folder), RAW (the output's first RAW format), or standard (speed
// first: no stabilisation, red-eye reduction or fusion, flash from the torch button).
struct StillPhotoRequest {
    bool portraitSetting = false;   // "Key_IsPortraitModeOn", read at each shot
    bool livePhotoMode = false;
    bool rawEnabled = false;
    av::FlashMode flashMode = av::FlashMode::Off;   // the torch button's (CaptureControls::getFlashMode)
    // The active format's photo sizes and the resolution setting's width: the size of that width, else the
    // format's nearest (capturerules::nearestPhotoDimensions).
    std::vector<av::Dimensions> supportedMaxPhotoDimensions;
    int32_t resolutionWidth = 0;
};

enum class StillPhotoKind { Standard, LivePhoto, Portrait, RAW };

// Which kind a request makes, by the first test that holds: portrait, live, RAW, standard.
StillPhotoKind stillPhotoKind(const StillPhotoRequest& request);
std::optional<av::Dimensions> chosenPhotoDimensions(const StillPhotoRequest& request);
// A live photo's movie is written into `temporaryFolder` (the process's folder of live-photo movies). The size asked
// for is never above the output's largest photo, which the output would refuse.
av::PhotoSettings stillPhotoSettings(const av::PhotoOutput& output, const StillPhotoRequest& request,
                                     const std::filesystem::path& temporaryFolder);
