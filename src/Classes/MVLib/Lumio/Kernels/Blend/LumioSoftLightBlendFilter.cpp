/*
 * Builds the soft-light shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSoftLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Opaque inputs give b² + 2ob(1 − b), so a base of 0.5 with an overlay of 0.5 stays 0.5.
const std::string s_softLightBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = b * (o.a * (b / b.a) + 2.0 * o * (1.0 - b / b.a)) + o * (1.0 - b.a) + b * (1.0 - o.a);
}
)";

}

LumioSoftLightBlendFilter::LumioSoftLightBlendFilter() : LumioTwoInputFilter(s_softLightBlendFragmentShader) {}
