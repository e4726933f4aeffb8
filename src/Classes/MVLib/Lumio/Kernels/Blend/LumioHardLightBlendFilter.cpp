/*
 * Builds a per-channel hard-light shader from the shared two-input declarations for the two-input
 * filter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHardLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const std::string s_hardLightBlendFragmentShader = std::string(kLumioTwoInputFragmentDeclarations)
    + R"(mediump float hardLightComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (2.0 * ox < oa)
        return 2.0 * ox * bx + ox * (1.0 - ba) + bx * (1.0 - oa);
    return oa * ba - 2.0 * (ba - bx) * (oa - ox) + ox * (1.0 - ba) + bx * (1.0 - oa);
}
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(hardLightComponent(b.r, b.a, o.r, o.a), hardLightComponent(b.g, b.a, o.g, o.a),
        hardLightComponent(b.b, b.a, o.b, o.a), 1.0);
}
)";

}

LumioHardLightBlendFilter::LumioHardLightBlendFilter() : LumioTwoInputFilter(s_hardLightBlendFragmentShader) {}
