/*
 * Compiles the bleach bypass fragment shader into a LumioFilter and keeps a handle to its one
 * intensity uniform, which the constructor sets to 1.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/MVBleachBypassFilter04Base.h"

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"

namespace {

// L moves from the shadow result to the highlight result over a narrow band of lum: 0.45 or less
// gives 0, 0.55 or more gives 1, 0.5 gives an even mix; intensity is scaled by the pixel's alpha.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float intensity;
void main()
{
    vec4 base = texture2D(inputImageTexture, textureCoordinate);
    float lum = dot(base.rgb, vec3(0.25, 0.65, 0.1));
    float L = min(1.0, max(0.0, 10.0 * (lum - 0.45)));
    vec3 result1 = 2.0 * base.rgb * lum;
    vec3 result2 = 1.0 - 2.0 * (1.0 - lum) * (1.0 - base.rgb);
    vec3 newColor = mix(result1, result2, L);
    float A2 = intensity * base.a;
    gl_FragColor = vec4(A2 * newColor + (1.0 - A2) * base.rgb, base.a);
}
)";

}

MVBleachBypassFilter04Base::MVBleachBypassFilter04Base() : LumioFilter(s_fragmentShader)
{
    // The uniform's index is looked up once, after the program is built, and setIntensity uses it
    // from then on.
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    setIntensity(1.0);
}

void MVBleachBypassFilter04Base::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}
