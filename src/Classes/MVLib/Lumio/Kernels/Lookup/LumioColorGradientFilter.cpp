/*
 * A shader that lays a mix of filterColor (0.7) and a darkened copy of the image (0.3) onto the
 * image through overlayOf at strength intensity; output alpha is always 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioColorGradientFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// endPoint 0.5 doubles y: the pixel (0.5, 0.25) lies 0.5 from (0.5, 0), so r is half the image;
// from distance 1 on, r is zero.
const std::string s_colorGradientFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
)" + std::string(kLumioOverlayBlendFunctions)
    + R"(uniform mediump float endPoint;
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float d = distance(vec2(textureCoordinate.x, textureCoordinate.y / endPoint), vec2(0.5, 0.0));
    mediump vec3 r = c.rgb * (1.0 - smoothstep(0.0, 1.0, d));
    gl_FragColor = vec4(overlayOf(c, vec4(0.7 * filterColor + 0.3 * r, intensity)), 1.0);
}
)";

}

LumioColorGradientFilter::LumioColorGradientFilter()
    : LumioTintFilter(s_colorGradientFragmentShader, 1.0, LumioVector4{0.6f, 0.45f, 0.3f, 1})
{
}
