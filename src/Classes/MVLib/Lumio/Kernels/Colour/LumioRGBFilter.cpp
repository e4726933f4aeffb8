/*
 * Builds the RGB kernel, which multiplies r, g and b by their own factors and writes an opaque
 * alpha.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioRGBFilter.h"

namespace {

// A red of 0.8 with red = 0.5 becomes 0.4. Any transparency in the input is lost.
const char* const s_RGBFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float red;
uniform highp float green;
uniform highp float blue;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.r * red, c.g * green, c.b * blue, 1.0);
}
)";

}

LumioRGBFilter::LumioRGBFilter() : LumioFilter(s_RGBFragmentShader) {}
