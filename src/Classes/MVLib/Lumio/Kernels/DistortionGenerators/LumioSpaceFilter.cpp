/*
 * Mixes shrunken copies of the picture over itself, one for each step below count. setCount keeps
 * the full count for the getter and sends the shader at most 64.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSpaceFilter.h"

#include <algorithm>

namespace {

// GLSL ES 1.00 loops need a constant bound, hence the fixed 64 with an early exit.
const char* const s_spaceFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int count;
uniform highp float size;
void main()
{
    highp vec4 texel = texture2D(inputImageTexture, textureCoordinate);
    highp vec3 colour = texel.rgb;
    highp float stepSize = size / float(count);
    for (int i = 1; i < 64; i++) {
        if (i >= count)
            break;
        highp float z = stepSize * float(i);
        highp vec2 at = (textureCoordinate + z) / (1.0 + 2.0 * z);
        colour = mix(colour, texture2D(inputImageTexture, at).rgb, 2.0 * z);
    }
    gl_FragColor = vec4(colour, texel.a);
}
)";

}

LumioSpaceFilter::LumioSpaceFilter() : LumioFilter(s_spaceFragmentShader) { setCount(2); }

void LumioSpaceFilter::setCount(uint64_t count)
{
    m_count = count;
    // Counts above 64 become 64, the loop's bound. The default of 2 draws one copy at z = 0.2,
    // sampling (t + 0.2) / 1.4 with weight 0.4.
    m_drawnCount.set(GLint(std::min<uint64_t>(count, 64)));
}
