/*
 * Computes keep as 1 minus the key smoothstep on the chroma distance. The output mixes opaque
 * luminance grey with the original by that value. Pixels within thresholdSensitivity keep their
 * colour and alpha, and those beyond thresholdSensitivity + smoothing become grey with alpha 1.
 * Pixels in between blend colour and alpha alike.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorPickFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const std::string s_colorPickFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
)" + std::string(kLumioColorKeyDeclarations)
    + R"(void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float keep = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
        chromaDistance(c.rgb, colorToReplace));
    lowp float L = dot(c.rgb, W);
    gl_FragColor = mix(vec4(L, L, L, 1.0), c, keep);
}
)";

}

LumioColorPickFilter::LumioColorPickFilter() : LumioColorKeyed(s_colorPickFragmentShader) {}
