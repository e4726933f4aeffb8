#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/ImageOrientation.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include <cstdint>
#include <optional>
#include <vector>

// The arithmetic of a Turbo burst: which sub-session recorded a frame and how its picture is turned. Frame
// indexes here are 0-based movie frames.
namespace turboframes {

// Whether the sub-session holds the frame: location <= frameIndex < location + length.
bool contains(const ZTSubSessionInfo& info, int64_t frameIndex);

// The first sub-session, in recording order, that holds the frame.
std::optional<ZTSubSessionInfo> subSessionForFrame(const std::vector<ZTSubSessionInfo>& infos, int64_t frameIndex);

// How a picture recorded in a sub-session started at this interface orientation is shown upright:
// upside down 2 -> down, landscape 3 -> left, landscape 4 -> right, anything else (or no record) -> up.
ImageOrientation imageOrientationForSubSession(const std::optional<ZTSubSessionInfo>& info);

// The quarter or half turn that shows such a picture upright in the preview, in radians.
double previewRotationForSubSession(const std::optional<ZTSubSessionInfo>& info);

// How a movie's first video track (its natural size and the translation of its preferred transform) was
// recorded: 2 turned half round (translation w, h), 3 as stored (0, 0), 1 a quarter turn (0, w), else 0.
int videoOrientationOfTrack(Size naturalSize, const AffineTransform& transform);
// The image orientation code for such a track: 3 for a half turn, 4 as stored, 2 a quarter turn, else 1; a
// movie without a video track counts as 3.
int imageOrientationCodeOfTrack(const std::optional<std::pair<Size, AffineTransform>>& track);

// The transform that shows a track recorded as `videoOrientation` (videoOrientationOfTrack) upright: 0 a quarter
// turn clockwise, 1 a quarter turn back, 2 a half turn, 3 none; with the turned picture moved back to the origin.
// None for another code.
std::optional<AffineTransform> uprightTransform(int videoOrientation, Size naturalSize);
// The upright picture's rectangle `crop` moved to the origin, after that turn (none for another code).
std::optional<AffineTransform> cropTransform(int videoOrientation, Size naturalSize, const Rect& crop);

// The position (1-based, within `count` frames) a touch at `x` on a strip `width` wide points at:
// count x x / width truncated, raised to 2 and then kept below `count`.
int64_t stripPosition(double x, double width, int64_t count);

}
