/*
 * Additive blend of the base, the first input, with the overlay, the second input, channel by
 * channel.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAddBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// If the alpha-weighted sum reaches the joint alpha, the channel saturates. For example, 0.6 plus
// 0.6 at alpha 1 gives 1, while 0.3 plus 0.3 gives 0.6. The output alpha is the union of the two
// alphas.
const std::string s_addBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations)
    + R"(mediump float addComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (ox * ba + bx * oa >= oa * ba)
        return oa * ba + ox * (1.0 - ba) + bx * (1.0 - oa);
    return ox + bx;
}
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(addComponent(b.r, b.a, o.r, o.a), addComponent(b.g, b.a, o.g, o.a),
        addComponent(b.b, b.a, o.b, o.a), o.a + b.a - o.a * b.a);
}
)";

}

LumioAddBlendFilter::LumioAddBlendFilter() : LumioTwoInputFilter(s_addBlendFragmentShader) {}
