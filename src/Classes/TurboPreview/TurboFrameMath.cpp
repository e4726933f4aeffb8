/*
 * Holds pure helpers for a Turbo burst. They find the sub-session that recorded a movie frame and
 * turn its orientation code into an image orientation or preview rotation. They also read how a
 * video track was recorded from its transform's translation and build the transform that shows it
 * upright. Finally, they map a touch on the frame strip to a position.
 */
#include "src/Classes/TurboPreview/TurboFrameMath.h"

#include <cmath>
#include <numbers>

namespace turboframes {

bool contains(const ZTSubSessionInfo& info, int64_t frameIndex)
{
    // Unsigned subtraction avoids adding location and length: location 10, length 5 holds 10 to 14
    // but not 15, and a negative index is never held.
    return frameIndex >= 0 && uint64_t(frameIndex) >= info.location
        && uint64_t(frameIndex) - info.location < info.length;
}

std::optional<ZTSubSessionInfo> subSessionForFrame(const std::vector<ZTSubSessionInfo>& infos, int64_t frameIndex)
{
    // Where sub-sessions overlap, the earliest in the list wins.
    for (const ZTSubSessionInfo& info : infos)
        if (contains(info, frameIndex))
            return info;
    return std::nullopt;
}

ImageOrientation imageOrientationForSubSession(const std::optional<ZTSubSessionInfo>& info)
{
    switch (info ? info->orientation : 0) {
    case 2: return ImageOrientation::Down;
    case 3: return ImageOrientation::Left;
    case 4: return ImageOrientation::Right;
    default: return ImageOrientation::Up;
    }
}

double previewRotationForSubSession(const std::optional<ZTSubSessionInfo>& info)
{
    switch (info ? info->orientation : 0) {
    case 2: return std::numbers::pi;
    case 4: return std::numbers::pi / 2;
    case 3: return -std::numbers::pi / 2;
    default: return 0;
    }
}

int64_t stripPosition(double x, double width, int64_t count)
{
    // Count 100 on a 320-wide strip: x 160 gives 50, x 0 gives 0 raised to 2, and x 320 gives 100
    // lowered to 99. A zero width gives 2.
    int64_t position = width > 0 ? int64_t(double(count) * x / width) : 0;
    if (position < 2)
        position = 2;
    // The upper bound comes last, so a count of 2 gives 1.
    if (position >= count)
        position = count - 1;
    return position;
}

}

int turboframes::videoOrientationOfTrack(Size naturalSize, const AffineTransform& transform)
{
    // Translations are compared exactly and in this order; the first match decides.
    if (transform.tx == naturalSize.width && transform.ty == naturalSize.height)
        return 2;
    if (transform.tx == 0 && transform.ty == 0)
        return 3;
    if (transform.tx == 0 && transform.ty == naturalSize.width)
        return 1;
    return 0;
}

std::optional<AffineTransform> turboframes::uprightTransform(int videoOrientation, Size naturalSize)
{
    const double w = naturalSize.width, h = naturalSize.height;
    switch (videoOrientation) {
    // Each translation moves the turned picture back: (h, 0), (0, w), or for a half turn of a
    // 1920×1080 track (1920, 1080).
    case 0: return AffineTransform{0, 1, -1, 0, h, 0};
    case 1: return AffineTransform{0, -1, 1, 0, 0, w};
    case 2: return AffineTransform{-1, 0, 0, -1, w, h};
    case 3: return AffineTransform{};
    default: return std::nullopt;
    }
}

std::optional<AffineTransform> turboframes::cropTransform(int videoOrientation, Size naturalSize, const Rect& crop)
{
    std::optional<AffineTransform> upright = uprightTransform(videoOrientation, naturalSize);
    if (!upright)
        return std::nullopt;
    // A crop at (100, 50) adds a shift of (-100, -50) after the upright turn.
    return upright->concat(AffineTransform::translation(-crop.x(), -crop.y()));
}

int turboframes::imageOrientationCodeOfTrack(const std::optional<std::pair<Size, AffineTransform>>& track)
{
    if (!track)
        return 3;
    switch (videoOrientationOfTrack(track->first, track->second)) {
    case 2: return 3;
    case 3: return 4;
    case 1: return 2;
    default: return 1;
    }
}
