/*
 * Exposes the edge-darkening shader's four uniforms as typed setters and getters.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Darkens towards the top and the bottom edge, linearly (mix type 0) or smoothly (1).
class LumioGradientAlphaFilter : public LumioFilter {
public:
    void setEndPointTop(double endPointTop) { m_endPointTop.set(endPointTop); }
    double endPointTop() const { return m_endPointTop.value(); }
    void setEndPointBottom(double endPointBottom) { m_endPointBottom.set(endPointBottom); }
    double endPointBottom() const { return m_endPointBottom.value(); }
    void setWeight(double weight) { m_weight.set(weight); }
    double weight() const { return m_weight.value(); }
    void setMixType(GLint mixType) { m_mixType.set(mixType); }
    GLint mixType() const { return m_mixType.value(); }

protected:
    LumioGradientAlphaFilter();

private:
    // Zero or less switches off the ramp near y = 0, because the shader runs it only above 0.
    LumioUniform<double> m_endPointTop{*this, "endPointTop", 0.3};
    // The default 1.0 switches off the ramp near y = 1, because the shader runs it only below 1.
    LumioUniform<double> m_endPointBottom{*this, "endPointBottom", 1.0};
    LumioUniform<double> m_weight{*this, "weight", 0.7};
    // 0 gives a linear ramp and 1 a smoothstep one; any other value leaves the colour unchanged.
    LumioUniform<GLint> m_mixType{*this, "mixType", 1};
};
