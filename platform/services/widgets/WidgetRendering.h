#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/services/intents/WidgetKit.h"

namespace widgetkit {

// The small family's size in points, and the pixels per point of the simulated phone's screen.
inline constexpr Size smallWidgetSize = {170, 170};
inline constexpr double widgetScale = 3;

// A widget's view as the home screen draws it: the container's tertiary fill in a rounded square, the texts
// in a centred vertical stack with the system's spacing.
Image renderWidget(const TextTree& view, Size size = smallWidgetSize, double scale = widgetScale);

}
