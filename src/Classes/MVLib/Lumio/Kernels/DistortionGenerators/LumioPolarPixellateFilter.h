#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

// Blocks in polar coordinates around the centre: rings pixelSize x wide, sectors pixelSize y radians wide.
class LumioPolarPixellateFilter : public LumioCenteredDistortionFilter {
public:
    void setPixelSize(Size pixelSize) { m_pixelSize.set(pixelSize); }
    Size pixelSize() const { return m_pixelSize.value(); }

protected:
    LumioPolarPixellateFilter();

private:
    LumioUniform<Size> m_pixelSize{*this, "pixelSize", {0.05, 0.05}};
};
