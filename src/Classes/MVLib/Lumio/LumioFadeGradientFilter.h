#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A kernel that fades from an outer to an inner colour between two points along y (type 0) or from the centre out
// (type 1); its shader declares "startFade", "endFade", "innerColor", "outerColor" and "gradientType".
class LumioFadeGradientFilter : public LumioFilter {
public:
    void setStartFade(double startFade);
    double startFade() const { return m_startFade; }
    void setEndFade(double endFade);
    double endFade() const { return m_endFade; }
    void setInnerColor(const LumioVector4& innerColor);
    const LumioVector4& innerColor() const { return m_innerColor; }
    void setOuterColor(const LumioVector4& outerColor);
    const LumioVector4& outerColor() const { return m_outerColor; }
    void setGradientType(GLint gradientType);
    GLint gradientType() const { return m_gradientType; }

protected:
    explicit LumioFadeGradientFilter(const std::string& fragmentShader);

private:
    GLint m_startFadeUniform = -1;
    double m_startFade = {};
    GLint m_endFadeUniform = -1;
    double m_endFade = {};
    GLint m_innerColorUniform = -1;
    LumioVector4 m_innerColor = {};
    GLint m_outerColorUniform = -1;
    LumioVector4 m_outerColor = {};
    GLint m_gradientTypeUniform = -1;
    GLint m_gradientType = {};
};
