/*
 * Tints the picture with a gradient colour. The shader takes a position v: y, or for type 1, one
 * minus the distance from the centre. It uses the outer colour at or below startFade, the inner
 * colour above endFade and a smoothstep mix between, each premultiplied by its alpha. It adds that
 * colour, subtracts 0.167 of its component sum from every channel and leaves alpha as it was.
 */
#include "src/Classes/MVLib/Lumio/LumioGradientAddFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float startFade;
uniform mediump float endFade;
uniform mediump vec4 innerColor;
uniform mediump vec4 outerColor;
uniform int gradientType;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float v = textureCoordinate.y;
    if (gradientType == 1)
        v = 1.0 - distance(textureCoordinate, vec2(0.5, 0.5));
    mediump vec3 o = outerColor.rgb * outerColor.a;
    if (v > endFade)
        o = innerColor.rgb * innerColor.a;
    else if (v >= startFade)
        o = mix(outerColor.rgb * outerColor.a, innerColor.rgb * innerColor.a, smoothstep(startFade, endFade, v));
    gl_FragColor = vec4(c.rgb - (o.r + o.g + o.b) * 0.167 + o, c.a);
}
)";

}

LumioGradientAddFilter::LumioGradientAddFilter()
    : LumioFilter(s_fragmentShader)
{
    // These lookups precede the setters, which send to these indices.
    m_startFadeUniform = m_filterProgram->uniformIndex("startFade");
    m_endFadeUniform = m_filterProgram->uniformIndex("endFade");
    m_innerColorUniform = m_filterProgram->uniformIndex("innerColor");
    m_outerColorUniform = m_filterProgram->uniformIndex("outerColor");
    m_gradientTypeUniform = m_filterProgram->uniformIndex("gradientType");
    setStartFade(0.3);
    setEndFade(0.7);
    setInnerColor(LumioVector4{1, 0.5f, 0, 0.3f});
    setOuterColor(LumioVector4{0, 0, 1, 0.3f});
    // Type 0 runs the gradient along y; any other value except 1, which is radial, also falls back
    // to y in the shader.
    setGradientType(0);
}

// Each setter keeps the value for its getter and sends it to the uniform found in the constructor.
void LumioGradientAddFilter::setStartFade(double startFade)
{
    m_startFade = startFade;
    setFloat(GLfloat(startFade), m_startFadeUniform);
}

void LumioGradientAddFilter::setEndFade(double endFade)
{
    m_endFade = endFade;
    setFloat(GLfloat(endFade), m_endFadeUniform);
}

void LumioGradientAddFilter::setInnerColor(const LumioVector4& innerColor)
{
    m_innerColor = innerColor;
    setVec4(innerColor, m_innerColorUniform);
}

void LumioGradientAddFilter::setOuterColor(const LumioVector4& outerColor)
{
    m_outerColor = outerColor;
    setVec4(outerColor, m_outerColorUniform);
}

void LumioGradientAddFilter::setGradientType(GLint gradientType)
{
    m_gradientType = gradientType;
    setInteger(gradientType, m_gradientTypeUniform);
}
