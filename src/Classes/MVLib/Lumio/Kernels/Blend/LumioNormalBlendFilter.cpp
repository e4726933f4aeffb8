/*
 * Builds the normal-blend shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioNormalBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The overlay colour is added unscaled, while the base is scaled by its own alpha and by the
// overlay's uncovered part. An opaque overlay gives just o.
const std::string s_normalBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(o.rgb + b.rgb * b.a * (1.0 - o.a), o.a + b.a * (1.0 - o.a));
}
)";

}

LumioNormalBlendFilter::LumioNormalBlendFilter() : LumioTwoInputFilter(s_normalBlendFragmentShader) {}
