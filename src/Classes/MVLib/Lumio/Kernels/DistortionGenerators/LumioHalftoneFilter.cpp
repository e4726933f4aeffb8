/*
 * Gives the pixellate filter's cell uniforms a black-and-white dot shader.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneFilter.h"

namespace {

// The dot radius is half the cell width times one minus the Rec. 709 luminance at the cell centre.
// step returns 1 inside the dot, so one minus it gives 0 (black) there and white elsewhere. A
// black cell has luminance 0 and a dot as wide as the cell.
const char* const s_halftoneFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main()
{
    highp vec2 sampleDivisor = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
    highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, sampleDivisor) + 0.5 * sampleDivisor;
    highp vec2 here = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp vec2 centre = vec2(samplePos.x, samplePos.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float luminance = dot(texture2D(inputImageTexture, samplePos).rgb, W);
    highp float dotScaling = 1.0 - luminance;
    lowp float checkForPresenceWithinDot = 1.0 - step(distance(here, centre), fractionalWidthOfPixel * 0.5 * dotScaling);
    gl_FragColor = vec4(vec3(checkForPresenceWithinDot), 1.0);
}
)";

}

LumioHalftoneFilter::LumioHalftoneFilter() : LumioPixellateFilter(s_halftoneFragmentShader)
{
    // As in the colour halftone: 0.01 of the width, not raised, because the texel floor is 1/2048
    // before any input.
    setFractionalWidthOfAPixel(0.01);
}
