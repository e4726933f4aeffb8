/*
 * Builds the shader by splicing the shared colour-key declarations between its header and main.
 * Alpha is scaled by smoothstep of the chroma distance from colorToReplace. Pixels within
 * thresholdSensitivity become fully transparent, pixels beyond thresholdSensitivity + smoothing
 * keep their alpha, and pixels in between fade.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChromaKeyFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const std::string s_chromaKeyFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
)" + std::string(kLumioColorKeyDeclarations)
    + R"(void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.rgb, c.a * smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
        chromaDistance(c.rgb, colorToReplace)));
}
)";

}

LumioChromaKeyFilter::LumioChromaKeyFilter() : LumioColorKeyed(s_chromaKeyFragmentShader) {}
