#pragma once
#include <cstdint>
#include <vector>

#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

// Draws the synthetic scene into a BGRA sensor buffer as a phone held upright sees it, so the picture lies a
// quarter turn anticlockwise in the landscape buffer and the portrait orientation ("right") shows it upright:
// a sky over a checked ground, a disc gliding across, a square bouncing, and in the upright top left a clock
// (hh:mm:ss.cc of the time) above the frame number. The front camera's buffer is laid out the same; its
// preview mirrors it. Brightness follows the exposure (2 is a stop over) and each channel the colour cast
// the white balance leaves, and the picture blurs as the lens moves off the subject under the focus point;
// the clock and counter are drawn over the result as they are.
void renderScene(PixelBuffer& target, const SceneFrame& frame);
// The same picture as it is shown under `shownAs` (what orientedCopy of the sensor buffer would give), drawn
// straight into a target of that shape, so that a connection delivering turned frames needs no copy. The
// scene is drawn as runs of one colour along the target's rows, so a frame costs about what filling it does.
void renderScene(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs);

// The same scene's distances from the camera in metres, laid out as the picture (sky 20, the ground nearer
// toward the bottom, the disc 3, the square 1.5), and the square as the portrait subject's matte (255 on it, 0
// elsewhere).
std::vector<float> renderSceneDepth(int width, int height, const SceneFrame& frame);
std::vector<uint8_t> renderSceneMatte(int width, int height, const SceneFrame& frame);

}
