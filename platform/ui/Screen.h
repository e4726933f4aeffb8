#pragma once
#include "platform/foundation/Geometry.h"

namespace ui {

// The device's display: its size in points (portrait), pixels per point and brightness.
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, m_size.width, m_size.height}; }
    double scale() const { return m_scale; }
    double nativeScale() const { return m_scale; }
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);

    void configure(Size points, double scale);

private:
    Screen();
    Size m_size;
    double m_scale = 2;
    double m_brightness = 0.5;
};

}
