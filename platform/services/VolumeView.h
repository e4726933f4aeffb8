#pragma once
#include "platform/ui/views/View.h"

// The system's volume slider. While one is in a window the system shows no volume overlay of its own when the
// volume buttons are pressed, which is why the application keeps one off screen.
class VolumeView : public ui::View {
public:
    using ui::View::View;

    // Keeps the width; the slider's own height.
    Size sizeThatFits(Size size) const override { return {size.width, sliderHeight}; }

    static constexpr double sliderHeight = 34;
};
