/*
 * Replaces red, green and blue by one minus themselves, passing alpha through. For example, (0.2,
 * 0.5, 1) becomes (0.8, 0.5, 0).
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"

namespace {

const char* const s_colorInvertFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(1.0 - c.rgb, c.a);
}
)";

}

LumioColorInvertFilter::LumioColorInvertFilter() : LumioFilter(s_colorInvertFragmentShader) {}
