/*
 * Blends the matrix product with the original colour by intensity. Intensity 0 returns the input
 * and 1 returns the full product. The default identity matrix leaves the colour unchanged at any
 * intensity.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"

namespace {

const char* const s_colorMatrixFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp mat4 colorMatrix;
uniform lowp float intensity;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp vec4 m = c * colorMatrix;
    gl_FragColor = intensity * m + (1.0 - intensity) * c;
}
)";

}

LumioColorMatrixFilter::LumioColorMatrixFilter() : LumioFilter(s_colorMatrixFragmentShader) {}
