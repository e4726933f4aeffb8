/*
 * Builds the opacity kernel, which multiplies only the alpha and leaves the colour channels as
 * they were.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioOpacityFilter.h"

namespace {

// An alpha of 0.8 at an opacity of 0.5 becomes 0.4.
const char* const s_opacityFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float opacity;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.rgb, c.a * opacity);
}
)";

}

LumioOpacityFilter::LumioOpacityFilter() : LumioFilter(s_opacityFragmentShader) {}
