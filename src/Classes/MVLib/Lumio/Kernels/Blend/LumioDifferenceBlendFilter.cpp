/*
 * Builds the difference shader from the shared two-input declarations and passes it to the
 * two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDifferenceBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The overlay's alpha plays no part: a base of 0.2 with an overlay of 0.7 gives 0.5 at any overlay
// alpha.
const std::string s_differenceBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(abs(o.rgb - b.rgb), b.a);
}
)";

}

LumioDifferenceBlendFilter::LumioDifferenceBlendFilter() : LumioTwoInputFilter(s_differenceBlendFragmentShader) {}
