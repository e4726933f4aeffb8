/*
 * Multiplies red, green and blue by 2 to the power of exposure, keeping alpha. Exposure 1 doubles
 * 0.3 to 0.6, -1 halves it, and 0 changes nothing.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioExposureFilter.h"

namespace {

const char* const s_exposureFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float exposure;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.rgb * pow(2.0, exposure), c.a);
}
)";

}

LumioExposureFilter::LumioExposureFilter() : LumioFilter(s_exposureFragmentShader) {}
