/*
 * Builds the haze kernel, whose shader takes h = y × slope + distance off every component, alpha
 * included, and stretches the rest by 1 / (1 − h).
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHazeFilter.h"

namespace {

// With the defaults (distance 0.2, slope 0), a component of 0.6 becomes (0.6 − 0.2) / 0.8 = 0.5.
const char* const s_hazeFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float distance;
uniform mediump float slope;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float h = textureCoordinate.y * slope + distance;
    gl_FragColor = (c - vec4(h)) / (1.0 - h);
}
)";

}

LumioHazeFilter::LumioHazeFilter() : LumioFilter(s_hazeFragmentShader) {}
