/*
 * Sets up the tiling shader and turns the tile count into the step that coordinates are divided
 * by.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGridFilter.h"

namespace {

const char* const s_gridFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float mstep;
void main()
{
    gl_FragColor = texture2D(inputImageTexture, fract(textureCoordinate / mstep));
}
)";

}

LumioGridFilter::LumioGridFilter() : LumioFilter(s_gridFragmentShader) { setCount(3); }

void LumioGridFilter::setCount(uint64_t count)
{
    m_count = count;
    // With count 3, mstep is 1/3; x = 0.5 becomes 1.5, and fract gives 0.5, so each third shows
    // the whole picture.
    m_mstep.set(1.0f / GLfloat(count));
}
