/*
 * Overlays a copy of the image onto itself, darkened by a smoothstep ramp over y that reaches full
 * colour at endPoint, with weight as the layer's alpha; output alpha is 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientOverlayFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// endPoint 0.5 at y 0.25: g is 0.5 and smoothstep keeps it, so the layer is half the colour.
const std::string s_gradientOverlayFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
)" + std::string(kLumioOverlayBlendFunctions)
    + R"(uniform mediump float endPoint;
uniform mediump float weight;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float g = min(textureCoordinate.y / endPoint, 1.0);
    gl_FragColor = vec4(overlayOf(c, vec4(c.rgb * smoothstep(0.0, 1.0, g), weight)), 1.0);
}
)";

}

LumioGradientOverlayFilter::LumioGradientOverlayFilter() : LumioFilter(s_gradientOverlayFragmentShader) {}
