/*
 * Builds the exclusion shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioExclusionBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// With both inputs opaque the colour is o + b − 2ob: 0.5 with 0.5 gives 0.5, and 1 with 1 gives 0.
const std::string s_exclusionBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(o.rgb * b.a + b.rgb * o.a - 2.0 * o.rgb * b.rgb + o.rgb * (1.0 - b.a) + b.rgb * (1.0 - o.a), b.a);
}
)";

}

LumioExclusionBlendFilter::LumioExclusionBlendFilter() : LumioTwoInputFilter(s_exclusionBlendFragmentShader) {}
