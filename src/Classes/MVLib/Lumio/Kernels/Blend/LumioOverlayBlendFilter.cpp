/*
 * Builds the overlay shader from the shared declarations and the overlay helper source, whose
 * overlayOf supplies the colour.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioOverlayBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Output alpha is forced to 1 whatever either input's alpha is.
const std::string s_overlayBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + kLumioOverlayBlendFunctions + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(overlayOf(b, o), 1.0);
}
)";

}

LumioOverlayBlendFilter::LumioOverlayBlendFilter() : LumioTwoInputFilter(s_overlayBlendFragmentShader) {}
