/*
 * Builds the glow blend. Per channel, the shader adds overlay and base, switching to a saturated
 * form once their alpha-weighted sum reaches the product of the alphas. With both inputs opaque,
 * 0.6 + 0.7 gives 1.0 and 0.2 + 0.3 gives 0.5. Alpha combines as o.a + b.a − o.a·b.a.
 */
#include "src/Classes/MVLib/Lumio/LumioGlowingFilter.h"

namespace {

const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
mediump float addComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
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

LumioGlowingFilter::LumioGlowingFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
