/*
 * Builds the subtract shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSubtractBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The shader does not clamp: a base of 0.3 minus an overlay of 0.5 writes −0.2.
const std::string s_subtractBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb - o.rgb, b.a);
}
)";

}

LumioSubtractBlendFilter::LumioSubtractBlendFilter() : LumioTwoInputFilter(s_subtractBlendFragmentShader) {}
