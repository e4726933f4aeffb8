#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A pen drawing: black diagonal hatching on white, one more direction of lines for each darker luminance band.
class LumioCrosshatchFilter : public LumioFilter {
public:
    // Raised to at least one texel of the input's width (1/2048 before any input has arrived).
    void setCrossHatchSpacing(double spacing);
    double crossHatchSpacing() const { return m_crossHatchSpacing; }
    void setLineWidth(double lineWidth);
    double lineWidth() const { return m_lineWidth; }

protected:
    LumioCrosshatchFilter();

private:
    GLint m_crossHatchSpacingUniform = -1;
    GLint m_lineWidthUniform = -1;
    double m_crossHatchSpacing = 0;
    double m_lineWidth = 0;
};
