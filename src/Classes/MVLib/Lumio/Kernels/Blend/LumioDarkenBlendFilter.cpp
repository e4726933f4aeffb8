/*
 * Builds the darken shader from the shared two-input declarations and passes it to the two-input
 * filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDarkenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// With both inputs opaque this is min(b, o): a base of 0.8 with an overlay of 0.3 gives 0.3.
const std::string s_darkenBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(min(o.rgb * b.a, b.rgb * o.a) + o.rgb * (1.0 - b.a) + b.rgb * (1.0 - o.a), 1.0);
}
)";

}

LumioDarkenBlendFilter::LumioDarkenBlendFilter() : LumioTwoInputFilter(s_darkenBlendFragmentShader) {}
