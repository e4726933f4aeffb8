#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

// Each pixel shows the input displaced by a pseudo-random offset of up to two texels, from its position and colour.
// The intensity is kept for the catalogue; the shader does not use it.
class LumioCrystallizeFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioCrystallizeFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    LumioInputTexelStep m_texelStep;
};
