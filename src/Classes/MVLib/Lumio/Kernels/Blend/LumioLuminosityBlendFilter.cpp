/*
 * Builds the luminosity shader from the shared declarations and the luminosity helper source, for
 * the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLuminosityBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The overlay's alpha fades from the base to the base given the overlay's lum; an alpha of 0
// leaves the base unchanged.
const std::string s_luminosityBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + kLumioBlendLuminosityFunctions + R"(void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(b.rgb, lum(o.rgb)) * o.a, b.a);
}
)";

}

LumioLuminosityBlendFilter::LumioLuminosityBlendFilter() : LumioTwoInputFilter(s_luminosityBlendFragmentShader) {}
