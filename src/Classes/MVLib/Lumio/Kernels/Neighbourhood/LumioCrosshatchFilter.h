#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A pen drawing: black diagonal hatching on white, one more direction of lines for each darker luminance band.
class LumioCrosshatchFilter : public LumioFilter {
public:
    // Raised to at least one texel of the input's width (1/2048 before any input has arrived).
    void setCrossHatchSpacing(double spacing);
    double crossHatchSpacing() const { return m_crossHatchSpacing.value(); }
    void setLineWidth(double lineWidth) { m_lineWidth.set(lineWidth); }
    double lineWidth() const { return m_lineWidth.value(); }

protected:
    LumioCrosshatchFilter();

private:
    LumioUniform<double> m_crossHatchSpacing{*this, "crossHatchSpacing"};
    LumioUniform<double> m_lineWidth{*this, "lineWidth", 0.003};
};
