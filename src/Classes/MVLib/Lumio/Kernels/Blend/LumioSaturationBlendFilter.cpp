/*
 * Builds the saturation shader from the shared declarations and both the luminosity and saturation
 * helper sources, for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSaturationBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// An overlay alpha of 0 leaves the base colour; an alpha of 1 gives the recombined colour alone.
const std::string s_saturationBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations)
    + kLumioBlendLuminosityFunctions + kLumioBlendSaturationFunctions + R"(void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(setSat(b.rgb, sat(o.rgb)), lum(b.rgb)) * o.a, b.a);
}
)";

}

LumioSaturationBlendFilter::LumioSaturationBlendFilter() : LumioTwoInputFilter(s_saturationBlendFragmentShader) {}
