/*
 * Builds the duplicate kernel. It tiles the middle strip of the input along x or y, and the copy
 * count sets the strip width.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioDuplicateFilter.h"

#include <cstdint>

namespace {

// strip() keeps v's remainder within a strip of width mstep and shifts it to the central strip.
// With mstep = 1/3, v = 0.1 maps to 0.1 + 0.5 − 0.1667 ≈ 0.433. `left` set to 1 selects x; any
// other value selects y.
const char* const s_duplicateFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float mstep;
uniform int left;
highp float strip(highp float v)
{
    return v - floor(v / mstep) * mstep + 0.5 - mstep / 2.0;
}
void main()
{
    highp vec2 p = textureCoordinate;
    if (left == 1)
        p.x = strip(p.x);
    else
        p.y = strip(p.y);
    gl_FragColor = texture2D(inputImageTexture, p);
}
)";

}

// A count of 1 gives three copies of the middle third.
LumioDuplicateFilter::LumioDuplicateFilter() : LumioFilter(s_duplicateFragmentShader) { setCount(1); }

void LumioDuplicateFilter::setCount(uint64_t count)
{
    m_count = count;
    // There are 2 × count + 1 strips in all, so a count of 2 gives strips of width 0.2.
    m_mstep.set(1.0f / GLfloat(2 * count + 1));
}
