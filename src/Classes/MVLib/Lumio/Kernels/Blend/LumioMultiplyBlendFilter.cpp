/*
 * Builds the multiply shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMultiplyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Alpha is blended like the colours. Opaque inputs give o·b, so 0.5 with 0.6 gives 0.3 and an
// alpha of 1.
const std::string s_multiplyBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = o * b + o * (1.0 - b.a) + b * (1.0 - o.a);
}
)";

}

LumioMultiplyBlendFilter::LumioMultiplyBlendFilter() : LumioTwoInputFilter(s_multiplyBlendFragmentShader) {}
