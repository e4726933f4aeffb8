/*
 * Tints the picture with one colour according to its luminance, then mixes the tint back with the
 * original by intensity. The defaults are intensity 1 and the colour (0.6, 0.45, 0.3).
 */
#include "src/Classes/MVLib/Lumio/LumioMonochromeFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// The tone is an overlay of the filter colour by luminance: luminance 0.5 gives the colour itself,
// 0.25 gives half of it, and 1 gives white.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float l = dot(c.rgb, W);
    lowp vec3 t = l < 0.5 ? 2.0 * l * filterColor : vec3(1.0) - 2.0 * (1.0 - l) * (vec3(1.0) - filterColor);
    gl_FragColor = vec4(mix(c.rgb, t, intensity), c.a);
}
)";

}

LumioMonochromeFilter::LumioMonochromeFilter()
    : LumioFilter(s_fragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColorUniform = m_filterProgram->uniformIndex("filterColor");
    setIntensity(1.0);
    setColor(LumioVector4{0.6f, 0.45f, 0.3f, 1});
}

void LumioMonochromeFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

// Stores the whole vector but sends only red, green and blue; its alpha has no uniform.
void LumioMonochromeFilter::setColor(const LumioVector4& color)
{
    m_color = color;
    setColorRed(color[0], color[1], color[2]);
}

// Sends without touching m_color, so only setColor keeps the stored colour in step.
void LumioMonochromeFilter::setColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColorUniform);
}
