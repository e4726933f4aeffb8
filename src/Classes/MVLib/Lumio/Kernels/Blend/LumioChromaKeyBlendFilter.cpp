/*
 * Chroma-key compositing: the key-colour uniforms come from the shared colour-key declarations.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioChromaKeyBlendFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// k is 1 below the sensitivity, 0 above the sensitivity plus smoothing, and ramps between them.
// For example, with a sensitivity of 0.3 and smoothing of 0.1, a distance of 0.35 gives a half
// mix, alpha included.
const std::string s_chromaKeyBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + kLumioColorKeyDeclarations + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    mediump float k = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
        chromaDistance(b.rgb, colorToReplace));
    gl_FragColor = mix(b, o, k);
}
)";

}

LumioChromaKeyBlendFilter::LumioChromaKeyBlendFilter() : LumioColorKeyed(s_chromaKeyBlendFragmentShader) {}
