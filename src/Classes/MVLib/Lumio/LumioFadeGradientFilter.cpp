#include "src/Classes/MVLib/Lumio/LumioFadeGradientFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

LumioFadeGradientFilter::LumioFadeGradientFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader)
{
    m_startFadeUniform = m_filterProgram->uniformIndex("startFade");
    m_endFadeUniform = m_filterProgram->uniformIndex("endFade");
    m_innerColorUniform = m_filterProgram->uniformIndex("innerColor");
    m_outerColorUniform = m_filterProgram->uniformIndex("outerColor");
    m_gradientTypeUniform = m_filterProgram->uniformIndex("gradientType");
    setStartFade(0.3);
    setEndFade(0.7);
    setInnerColor(LumioVector4{1, 0.5f, 0, 0.3f});
    setOuterColor(LumioVector4{0, 0, 1, 0.3f});
    setGradientType(0);
}

void LumioFadeGradientFilter::setStartFade(double startFade)
{
    m_startFade = startFade;
    setFloat(GLfloat(startFade), m_startFadeUniform);
}

void LumioFadeGradientFilter::setEndFade(double endFade)
{
    m_endFade = endFade;
    setFloat(GLfloat(endFade), m_endFadeUniform);
}

void LumioFadeGradientFilter::setInnerColor(const LumioVector4& innerColor)
{
    m_innerColor = innerColor;
    setVec4(innerColor, m_innerColorUniform);
}

void LumioFadeGradientFilter::setOuterColor(const LumioVector4& outerColor)
{
    m_outerColor = outerColor;
    setVec4(outerColor, m_outerColorUniform);
}

void LumioFadeGradientFilter::setGradientType(GLint gradientType)
{
    m_gradientType = gradientType;
    setInteger(gradientType, m_gradientTypeUniform);
}
