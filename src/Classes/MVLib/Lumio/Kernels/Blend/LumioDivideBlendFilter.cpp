/*
 * Builds a per-channel divide shader from the shared two-input declarations for the two-input
 * filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDivideBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// divideComponent gives oa·ba when the overlay is transparent or bx/ox exceeds ba/oa. Otherwise it
// scales bx by oa²/ox, so an opaque base of 0.3 over an overlay of 0.6 gives 0.5.
const std::string s_divideBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations)
    + R"(mediump float divideComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (oa == 0.0 || bx / ox > ba / oa)
        return oa * ba + ox * (1.0 - ba) + bx * (1.0 - oa);
    return bx * oa * oa / ox + ox * (1.0 - ba) + bx * (1.0 - oa);
}
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(divideComponent(b.r, b.a, o.r, o.a), divideComponent(b.g, b.a, o.g, o.a),
        divideComponent(b.b, b.a, o.b, o.a), o.a + b.a - o.a * b.a);
}
)";

}

LumioDivideBlendFilter::LumioDivideBlendFilter() : LumioTwoInputFilter(s_divideBlendFragmentShader) {}
