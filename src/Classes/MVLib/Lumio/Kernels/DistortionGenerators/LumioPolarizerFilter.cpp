/*
 * Pushes each pixel toward one of two colours. The setters only store three-channel colours in the
 * uniforms the shader reads.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarizerFilter.h"

namespace {

// d1 and d2 average the pixel weighted by filterColor1 and by its complement. For blue, the pixel
// (0.2, 0.2, 0.8) gives 0.8 and 0.2, so p = 1.2 × 0.6 = 0.72, mixed toward blue.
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

LumioPolarizerFilter::LumioPolarizerFilter() : LumioFilter(s_polarizerFragmentShader) {}

void LumioPolarizerFilter::setColor1Red(GLfloat red, GLfloat green, GLfloat blue)
{
    m_filterColor1.set({red, green, blue});
}

void LumioPolarizerFilter::setColor2Red(GLfloat red, GLfloat green, GLfloat blue)
{
    m_filterColor2.set({red, green, blue});
}
