/*
 * Builds the screen shader from the shared two-input declarations for the two-input filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioScreenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Alpha is screened too: 0.5 with 0.5 gives 1 − 0.5·0.5 = 0.75, and an input of 1 in either
// channel gives 1.
const std::string s_screenBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(1.0) - (vec4(1.0) - o) * (vec4(1.0) - b);
}
)";

}

LumioScreenBlendFilter::LumioScreenBlendFilter() : LumioTwoInputFilter(s_screenBlendFragmentShader) {}
