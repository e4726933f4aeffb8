/*
 * Declares the per-channel gain kernel. Each setter writes one shader uniform, and each getter
 * reads back the stored value.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Scales each colour channel; alpha becomes 1.
class LumioRGBFilter : public LumioFilter {
public:
    void setRed(double red) { m_red.set(red); }
    double red() const { return m_red.value(); }
    void setGreen(double green) { m_green.set(green); }
    double green() const { return m_green.value(); }
    void setBlue(double blue) { m_blue.set(blue); }
    double blue() const { return m_blue.value(); }

protected:
    LumioRGBFilter();

private:
    // All three start at 1.0, so by default only the alpha changes.
    LumioUniform<double> m_red{*this, "red", 1.0};
    LumioUniform<double> m_green{*this, "green", 1.0};
    LumioUniform<double> m_blue{*this, "blue", 1.0};
};
