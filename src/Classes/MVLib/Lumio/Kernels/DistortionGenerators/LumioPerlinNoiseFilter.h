#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Perlin noise shaded from the start to the finish colour; the input is not read, its frames only drive the
// drawing and give the size.
class LumioPerlinNoiseFilter : public LumioFilter {
public:
    void setScale(float scale) { m_scale.set(scale); }
    float scale() const { return m_scale.value(); }
    void setColorStart(const LumioVector4& color) { m_colorStart.set(color); }
    const LumioVector4& colorStart() const { return m_colorStart.value(); }
    void setColorFinish(const LumioVector4& color) { m_colorFinish.set(color); }
    const LumioVector4& colorFinish() const { return m_colorFinish.value(); }

protected:
    LumioPerlinNoiseFilter();

private:
    LumioUniform<float> m_scale{*this, "scale", 8.0f};
    LumioUniform<LumioVector4> m_colorStart{*this, "colorStart", {0, 0, 0, 1}};
    LumioUniform<LumioVector4> m_colorFinish{*this, "colorFinish", {1, 1, 1, 1}};
};
