/*
 * Pushes each pixel towards the first key colour or towards the second colour, by how much more it
 * matches the first colour than that colour's complement. The defaults are intensity 1.2, first
 * colour (0,0,1) and second colour (1,0,0).
 */
#include "src/Classes/MVLib/Lumio/LumioPolarizerFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// With first colour (0,0,1), d1 is the blue channel and d2 the mean of red and green. So (0.2,
// 0.2, 0.8) gives p = 1.2·0.6 = 0.72 towards the first colour. The first colour must be neither
// all 0 nor all 1, or a sum divides by zero.
const char* const s_polarizerFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float intensity;
uniform lowp vec3 filterColor1;
uniform lowp vec3 filterColor2;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp vec3 inverse = vec3(1.0) - filterColor1;
    lowp float d1 = dot(c.rgb, filterColor1) / (filterColor1.r + filterColor1.g + filterColor1.b);
    lowp float d2 = dot(c.rgb, inverse) / (inverse.r + inverse.g + inverse.b);
    lowp float p = intensity * (d1 - d2);
    if (p > 0.0)
        gl_FragColor = vec4(mix(c.rgb, filterColor1, p), c.a);
    else
        gl_FragColor = vec4(mix(c.rgb, filterColor2, -p), c.a);
}
)";

}

LumioPolarizerFilter::LumioPolarizerFilter() : LumioFilter(s_polarizerFragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColor1Uniform = m_filterProgram->uniformIndex("filterColor1");
    m_filterColor2Uniform = m_filterProgram->uniformIndex("filterColor2");
    setIntensity(1.2);
    setColor1Red(0, 0, 1);
    setColor2Red(1, 0, 0);
}

void LumioPolarizerFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

// Colours are sent to the shader but not kept, so no getter can answer them.
void LumioPolarizerFilter::setColor1Red(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColor1Uniform);
}

void LumioPolarizerFilter::setColor2Red(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColor2Uniform);
}
