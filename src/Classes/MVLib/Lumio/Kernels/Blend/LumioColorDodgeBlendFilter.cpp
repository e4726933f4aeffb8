/*
 * Colour-dodge blend in one shader that always writes alpha 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorDodgeBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Where the alpha-weighted sum stays at or below the joint alpha, the dodge formula is used;
// elsewhere the result saturates to A plus R. Clamping dodged to 0.99 caps the divisor's
// reciprocal at 100, and clamping o.a to at least 0.01 keeps the division finite.
const std::string s_colorDodgeBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    mediump vec3 A = vec3(o.a * b.a);
    mediump vec3 R = o.rgb * (1.0 - b.a) + b.rgb * (1.0 - o.a);
    mediump vec3 first = A + R;
    mediump vec3 dodged = clamp(o.rgb / clamp(o.a, 0.01, 1.0) * step(0.0, o.a), 0.0, 0.99);
    mediump vec3 second = b.rgb * o.a / (1.0 - dodged) + R;
    mediump vec3 choose = step(o.rgb * b.a + b.rgb * o.a, A);
    gl_FragColor = vec4(mix(first, second, choose), 1.0);
}
)";

}

LumioColorDodgeBlendFilter::LumioColorDodgeBlendFilter() : LumioTwoInputFilter(s_colorDodgeBlendFragmentShader) {}
