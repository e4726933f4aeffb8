#pragma once
#include "platform/foundation/Geometry.h"

namespace ui {

// The device's display: its size in points as the interface stands (width and height exchanged while it is
// turned to landscape, as the phone's screen answers), pixels per point and brightness.
class Screen {
public:
    static Screen& main();

    Rect bounds() const
    {
        return m_landscape ? Rect{0, 0, m_size.height, m_size.width} : Rect{0, 0, m_size.width, m_size.height};
    }
    double scale() const { return m_scale; }
    double nativeScale() const { return m_scale; }
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);

    // `points` is the display's portrait size.
    void configure(Size points, double scale);
    // Set by the application as the interface turns.
    void setLandscape(bool landscape) { m_landscape = landscape; }

private:
    Screen();
    Size m_size;
    bool m_landscape = false;
    double m_scale = 2;
    double m_brightness = 0.5;
};

}
