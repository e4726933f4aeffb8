/*
 * Colour blend built from the shared lum and setLum shader functions.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The overlay's alpha decides how much of the recoloured base replaces the plain base; an overlay
// alpha of 0 returns the base unchanged.
const std::string s_colorBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + kLumioBlendLuminosityFunctions + R"(void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(o.rgb, lum(b.rgb)) * o.a, b.a);
}
)";

}

LumioColorBlendFilter::LumioColorBlendFilter() : LumioTwoInputFilter(s_colorBlendFragmentShader) {}
