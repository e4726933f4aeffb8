/*
 * Overlays four times the colour onto the image with 0.5 as the layer's alpha and writes alpha 1;
 * it has no uniforms to set.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioHDRFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const std::string s_HDRFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
)" + std::string(kLumioOverlayBlendFunctions)
    + R"(void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(overlayOf(c, vec4(4.0 * c.rgb, 0.5)), 1.0);
}
)";

}

LumioHDRFilter::LumioHDRFilter() : LumioFilter(s_HDRFragmentShader) {}
