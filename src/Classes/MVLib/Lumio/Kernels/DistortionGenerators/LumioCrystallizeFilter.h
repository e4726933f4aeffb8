#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioInputTexelStep.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Each pixel shows the input displaced by a pseudo-random offset of up to two texels, from its position and colour.
// The intensity is kept for the catalogue; the shader does not use it.
class LumioCrystallizeFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioCrystallizeFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 0.2};
    LumioInputTexelStep m_texelStep{*this};
};
