#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/app/Orientation.h"

#include <cstdint>
#include <optional>

// The capture screen's geometry: the preview's frame for an aspect, the aspect size the grid is given, the
// turns of the controls and the on-screen boxes for an orientation, the connections' video orientation, and a
// touch on the preview as the camera's point of interest.
namespace previewgeometry {

// Preview aspects.
inline constexpr uint64_t aspectFull = 0;
inline constexpr uint64_t aspect16by9 = 1;
inline constexpr uint64_t aspect4by3 = 2;

// The preview image view's frame for an aspect inside a view of `viewSize`: the screen's bounds
// for the full aspect, else the largest 16:9 or 4:3 (long side over short side) picture centred in the view.
Rect previewFrame(uint64_t aspectRatio, Size viewSize, const Rect& screenBounds);
// The size handed to the grid: the view's bounds size for the full aspect, 16 by 9, or 4 by 3.
Size aspectSize(uint64_t aspectRatio, Size viewBoundsSize);
// The aspect of the "kKey_PreviewAspect" segment: 0 (16:9) gives 16:9, 1 (4:3) gives 4:3, anything else full.
uint64_t aspectForSetting(int64_t previewAspectSetting);

// Turns by the stored interface orientation (1 to 4): upside down π, 3 +π/2, 4 −π/2, else none; "back"
// turns the other way.
AffineTransform transformForOrientation(int64_t orientation);
AffineTransform transformBackForOrientation(int64_t orientation);
// The angle the controls take for how the device is held: landscape left +π/2, landscape right −π/2, else 0.
double controlAngleForDeviceOrientation(ui::DeviceOrientation orientation);
// 2, 3 and 4 carry over; anything else is portrait.
av::VideoOrientation videoOrientationForValue(int64_t value);

// A point of the preview image view (of `viewSize`) as the camera's point of interest: (0, 0) the top left
// and (1, 1) the bottom right of the sensor's landscape picture. `aperture` is the clean aperture of the
// camera input's video port (none: no such port). Points on the bars of an aspect-fit picture give the centre.
Point pointOfInterest(Point viewPoint, Size viewSize, bool mirrored, av::VideoGravity gravity,
                      std::optional<Size> aperture);

}
