/*
 * Compiles the polarizer shader; the class's single uniform, intensity, is all it sets.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFullPolarizerFilter.h"

namespace {

// p is intensity times how far blue exceeds the mean of red and green: (0.2, 0.2, 0.8) at
// intensity 1.2 gives p = 0.72, 72% of the way to blue. A negative p mixes towards orange by -p.
const char* const s_fullPolarizerFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float intensity;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float p = intensity * (c.b - (c.r + c.g) * 0.5);
    if (p > 0.0)
        gl_FragColor = vec4(mix(c.rgb, vec3(0.0, 0.0, 1.0), p), c.a);
    else
        gl_FragColor = vec4(mix(c.rgb, vec3(1.0, 0.3, 0.0), -p), c.a);
}
)";

}

LumioFullPolarizerFilter::LumioFullPolarizerFilter() : LumioFilter(s_fullPolarizerFragmentShader) {}
