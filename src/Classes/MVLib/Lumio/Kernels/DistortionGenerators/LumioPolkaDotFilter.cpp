/*
 * Draws one dot per pixellation cell in the colour at the cell's centre. The shader is handed to
 * LumioPixellateFilter, and only dotScaling is declared here.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolkaDotFilter.h"

namespace {

// Distance is taken with y stretched by aspectRatio so the dots come out round. step gives 1
// within half a cell times dotScaling (0.05 and 0.9 give 0.0225) and black elsewhere, and alpha is
// written as 1.
const char* const s_polkaDotFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
uniform highp float dotScaling;
void main()
{
    highp vec2 sampleDivisor = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
    highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, sampleDivisor) + 0.5 * sampleDivisor;
    highp vec2 here = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp vec2 centre = vec2(samplePos.x, samplePos.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    lowp float checkForPresenceWithinDot = step(distance(here, centre), fractionalWidthOfPixel * 0.5 * dotScaling);
    lowp vec4 inputColor = texture2D(inputImageTexture, samplePos);
    gl_FragColor = vec4(inputColor.rgb * checkForPresenceWithinDot, 1.0);
}
)";

}

LumioPolkaDotFilter::LumioPolkaDotFilter() : LumioPixellateFilter(s_polkaDotFragmentShader) {}
