/*
 * Sets up the strip-mirroring shader and turns the strip count into the strip width.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMirrorFilter.h"

#include <cstdint>

namespace {

// k numbers the strip and inside is the offset within it; even strips copy the first strip and odd
// strips mirror it. With mstep 0.5, v = 0.7 gives k = 1 and inside 0.2, so it reads 0.3.
const char* const s_mirrorFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float mstep;
uniform int left;
highp float strip(highp float v)
{
    highp float k = floor(v / mstep);
    highp float inside = v - k * mstep;
    return mod(k, 2.0) < 0.5 ? inside : mstep - inside;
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

LumioMirrorFilter::LumioMirrorFilter() : LumioFilter(s_mirrorFragmentShader) { setCount(2); }

void LumioMirrorFilter::setCount(uint64_t count)
{
    m_count = count;
    // count 2 gives strips of width 0.5.
    m_mstep.set(GLfloat(1.0 / double(count)));
}
