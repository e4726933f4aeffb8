/*
 * Builds the nested-frame shader and keeps the shader's frame count within the loop bound the
 * shader can run; the caller's count is kept apart for count().
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFrameFilter.h"

#include <algorithm>
#include <cstdint>

namespace {

const char* const s_frameFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int count;
uniform highp float size;
const int maximumCount = 64;
void main()
{
    highp vec2 p = textureCoordinate;
    highp float inset = size / float(count);
    for (int i = 0; i < maximumCount; ++i) {
        if (i >= count)
            break;
        highp float z = size - inset * float(i);
        if (p.x >= z && p.x <= 1.0 - z && p.y >= z && p.y <= 1.0 - z) {
            p = (p - vec2(z)) / (1.0 - 2.0 * z);
            break;
        }
    }
    gl_FragColor = texture2D(inputImageTexture, p);
}
)";

}

LumioFrameFilter::LumioFrameFilter() : LumioFilter(s_frameFragmentShader) { setCount(2); }

void LumioFrameFilter::setCount(uint64_t count)
{
    m_count = count;
    // 64 matches maximumCount in the shader; m_count keeps the value as given, so count() can
    // report more frames than are drawn.
    m_drawnCount.set(GLint(std::min<uint64_t>(count, 64)));
}
