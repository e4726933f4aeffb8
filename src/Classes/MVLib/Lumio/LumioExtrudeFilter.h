#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

// A radial jitter: each pixel shows the picture a little nearer to or further from the centre, by up to 40
// texels, the amount drawn from a hash of its position and colour. `intensity` reaches a uniform the shader does
// not read.
class LumioExtrudeFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioExtrudeFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = 0;
    LumioInputTexelStep m_texelStep;
};
