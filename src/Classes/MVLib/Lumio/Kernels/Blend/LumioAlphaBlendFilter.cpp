/*
 * Mixes the overlay into the base through a single shader with a mix uniform.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// An overlay with alpha 1 and a mix of 0.5 gives an even blend, while a transparent overlay leaves
// the base unchanged.
const std::string s_alphaBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + R"(uniform lowp float mixturePercent;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(mix(b.rgb, o.rgb, o.a * mixturePercent), b.a);
}
)";

}

LumioAlphaBlendFilter::LumioAlphaBlendFilter() : LumioTwoInputFilter(s_alphaBlendFragmentShader) {}
