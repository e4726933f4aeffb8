/*
 * Tints toward a filter colour, then rescales so that the result's luminance matches the input's.
 */
#include "src/Classes/MVLib/Lumio/LumioColorFilter2.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// For example, a grey of 0.5 tinted halfway to pure blue gives (0.25, 0.25, 0.75) with luminance
// 0.286. Scaling by 0.5 / 0.286 yields about (0.437, 0.437, 1.31), so components can exceed 1.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform mediump float intensity;
uniform mediump vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump vec3 m = mix(c.rgb, filterColor, intensity);
    m = m * (dot(c.rgb, W) / dot(m, W));
    gl_FragColor = vec4(m, c.a);
}
)";

}

LumioColorFilter2::LumioColorFilter2()
    : LumioFilter(s_fragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColorUniform = m_filterProgram->uniformIndex("filterColor");
    setIntensity(0.26);
    setColor(LumioVector4{0, 0.3f, 1, 1});
}

void LumioColorFilter2::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

void LumioColorFilter2::setColor(const LumioVector4& color)
{
    m_color = color;
    setColorRed(color[0], color[1], color[2]);
}

// Uploads only; m_color is left unchanged.
void LumioColorFilter2::setColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColorUniform);
}
