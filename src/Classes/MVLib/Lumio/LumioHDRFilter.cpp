/*
 * Brightens the picture by overlay-blending each pixel with a copy of itself at four times its
 * colour and half opacity, then writing the result opaque; all the work is in the shader, so no
 * uniforms are looked up.
 */
#include "src/Classes/MVLib/Lumio/LumioHDRFilter.h"

namespace {

// Example with an opaque pixel of 0.2: the dark branch gives 2·0.8·0.2 + 0.2·0.5 = 0.42.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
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
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(overlayOf(c, vec4(4.0 * c.rgb, 0.5)), 1.0);
}
)";

}

LumioHDRFilter::LumioHDRFilter()
    : LumioFilter(s_fragmentShader)
{
}
