/*
 * Builds the linear-light shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLinearLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Computes b + 2o − 1, clamped to 0–1. A base of 0.4 stays 0.4 with an overlay of 0.5, and becomes
// 1 with an overlay of 0.9. Both alphas are ignored.
const std::string s_linearLightBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(clamp(b.rgb + 2.0 * o.rgb - 1.0, 0.0, 1.0), 1.0);
}
)";

}

LumioLinearLightBlendFilter::LumioLinearLightBlendFilter() : LumioTwoInputFilter(s_linearLightBlendFragmentShader) {}
