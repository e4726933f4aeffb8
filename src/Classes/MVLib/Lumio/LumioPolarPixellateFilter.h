#pragma once
#include "src/Classes/MVLib/Lumio/LumioCenteredDistortionFilter.h"

// Blocks in polar coordinates around the centre: rings pixelSize x wide, sectors pixelSize y radians wide.
class LumioPolarPixellateFilter : public LumioCenteredDistortionFilter {
public:
    void setPixelSize(Size pixelSize);
    Size pixelSize() const { return m_pixelSize; }

protected:
    LumioPolarPixellateFilter();

private:
    GLint m_pixelSizeUniform = -1;
    Size m_pixelSize;
};
