/*
 * Builds the hue shader from the shared declarations plus the luminosity and saturation helper
 * sources, for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHueBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// An overlay alpha of 0 leaves the base colour; an alpha of 1 gives the recombined colour alone.
const std::string s_hueBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations)
    + kLumioBlendLuminosityFunctions + kLumioBlendSaturationFunctions + R"(void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(setSat(o.rgb, sat(b.rgb)), lum(b.rgb)) * o.a, b.a);
}
)";

}

LumioHueBlendFilter::LumioHueBlendFilter() : LumioTwoInputFilter(s_hueBlendFragmentShader) {}
