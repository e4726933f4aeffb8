#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioInputTexelStep.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A radial jitter: each pixel shows the picture a little nearer to or further from the centre, by up to 40
// texels, the amount drawn from a hash of its position and colour. `intensity` reaches a uniform the shader does
// not read.
class LumioExtrudeFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioExtrudeFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 0.2};
    LumioInputTexelStep m_texelStep{*this};
};
