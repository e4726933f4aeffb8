#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Perlin noise shaded from the start to the finish colour; the input is not read, its frames only drive the
// drawing and give the size.
class LumioPerlinNoiseFilter : public LumioFilter {
public:
    void setScale(float scale);
    float scale() const { return m_scale; }
    void setColorStart(const LumioVector4& color);
    const LumioVector4& colorStart() const { return m_colorStart; }
    void setColorFinish(const LumioVector4& color);
    const LumioVector4& colorFinish() const { return m_colorFinish; }

protected:
    LumioPerlinNoiseFilter();

private:
    GLint m_scaleUniform = -1;
    GLint m_colorStartUniform = -1;
    GLint m_colorFinishUniform = -1;
    float m_scale = 0;
    LumioVector4 m_colorStart = {};
    LumioVector4 m_colorFinish = {};
};
