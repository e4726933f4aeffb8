#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A kernel that fades from an outer to an inner colour between two points along y (type 0) or from the centre out
// (type 1); its shader declares "startFade", "endFade", "innerColor", "outerColor" and "gradientType".
class LumioFadeGradientFilter : public LumioFilter {
public:
    void setStartFade(double startFade) { m_startFade.set(startFade); }
    double startFade() const { return m_startFade.value(); }
    void setEndFade(double endFade) { m_endFade.set(endFade); }
    double endFade() const { return m_endFade.value(); }
    void setInnerColor(const LumioVector4& innerColor) { m_innerColor.set(innerColor); }
    const LumioVector4& innerColor() const { return m_innerColor.value(); }
    void setOuterColor(const LumioVector4& outerColor) { m_outerColor.set(outerColor); }
    const LumioVector4& outerColor() const { return m_outerColor.value(); }
    void setGradientType(GLint gradientType) { m_gradientType.set(gradientType); }
    GLint gradientType() const { return m_gradientType.value(); }

protected:
    explicit LumioFadeGradientFilter(const std::string& fragmentShader);

private:
    LumioUniform<double> m_startFade{*this, "startFade", 0.3};
    LumioUniform<double> m_endFade{*this, "endFade", 0.7};
    LumioUniform<LumioVector4> m_innerColor{*this, "innerColor", LumioVector4{1, 0.5f, 0, 0.3f}};
    LumioUniform<LumioVector4> m_outerColor{*this, "outerColor", LumioVector4{0, 0, 1, 0.3f}};
    LumioUniform<GLint> m_gradientType{*this, "gradientType", 0};
};
