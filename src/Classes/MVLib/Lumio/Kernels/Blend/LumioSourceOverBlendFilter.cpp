/*
 * Builds the source-over shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSourceOverBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Mixes all four channels by the overlay's alpha: an alpha of 0.25 gives 0.75·b + 0.25·o.
const std::string s_sourceOverBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = mix(b, o, o.a);
}
)";

}

LumioSourceOverBlendFilter::LumioSourceOverBlendFilter() : LumioTwoInputFilter(s_sourceOverBlendFragmentShader) {}
