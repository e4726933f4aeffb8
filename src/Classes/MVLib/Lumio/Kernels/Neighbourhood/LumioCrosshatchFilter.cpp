/*
 * Draws black diagonal lines on white from each pixel's luminance. Each lower band (below 1, 0.75,
 * 0.5 and 0.3) adds one more family of lines. Lines repeat every crossHatchSpacing and are
 * lineWidth wide, both measured in texture coordinates. The constructor sets the spacing to 0.03,
 * so it is clamped against the 1/2048 fallback.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioCrosshatchFilter.h"

#include <algorithm>

namespace {

const char* const s_crosshatchFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float crossHatchSpacing;
uniform highp float lineWidth;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main()
{
    highp float luminance = dot(texture2D(inputImageTexture, textureCoordinate).rgb, W);
    highp float x = textureCoordinate.x;
    highp float y = textureCoordinate.y;
    lowp vec4 colour = vec4(1.0);
    if (luminance < 1.00 && mod(x + y, crossHatchSpacing) <= lineWidth)
        colour = vec4(0.0, 0.0, 0.0, 1.0);
    if (luminance < 0.75 && mod(x - y, crossHatchSpacing) <= lineWidth)
        colour = vec4(0.0, 0.0, 0.0, 1.0);
    if (luminance < 0.50 && mod(x + y - (crossHatchSpacing / 2.0), crossHatchSpacing) <= lineWidth)
        colour = vec4(0.0, 0.0, 0.0, 1.0);
    if (luminance < 0.3 && mod(x - y - (crossHatchSpacing / 2.0), crossHatchSpacing) <= lineWidth)
        colour = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragColor = colour;
}
)";

}

LumioCrosshatchFilter::LumioCrosshatchFilter() : LumioFilter(s_crosshatchFragmentShader) { setCrossHatchSpacing(0.03); }

void LumioCrosshatchFilter::setCrossHatchSpacing(double spacing)
{
    // Example: an input 100 wide sets a floor of 0.01, so a spacing of 0.005 is stored as 0.01.
    // Before any input has a width, the floor is 1/2048.
    const double texel = m_inputTextureSize.width > 0 ? 1 / m_inputTextureSize.width : 1.0 / 2048;
    m_crossHatchSpacing.set(std::max(spacing, texel));
}
