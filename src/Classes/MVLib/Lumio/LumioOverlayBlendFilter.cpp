/*
 * Overlay blend of a second input onto the first, written opaque; all the work is in the shader.
 */
#include "src/Classes/MVLib/Lumio/LumioOverlayBlendFilter.h"

namespace {

// Each channel takes the darkening branch while the base is below half its alpha, and the
// lightening branch otherwise. Opaque example with overlay 0.6: base 0.3 gives 2·0.6·0.3 = 0.36,
// and base 0.7 gives 1 − 2·0.3·0.4 = 0.76.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
mediump float overlayComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (2.0 * bx < ba)
        return 2.0 * ox * bx + ox * (1.0 - ba) + bx * (1.0 - oa);
    return oa * ba - 2.0 * (ba - bx) * (oa - ox) + ox * (1.0 - ba) + bx * (1.0 - oa);
}
mediump vec3 overlayOf(mediump vec4 base, mediump vec4 ov)
{
    return vec3(overlayComponent(base.r, base.a, ov.r, ov.a), overlayComponent(base.g, base.a, ov.g, ov.a),
        overlayComponent(base.b, base.a, ov.b, ov.a));
}
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(overlayOf(b, o), 1.0);
}
)";

}

LumioOverlayBlendFilter::LumioOverlayBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
