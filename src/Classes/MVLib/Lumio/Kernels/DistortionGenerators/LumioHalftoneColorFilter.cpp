/*
 * Gives the pixellate filter's cell uniforms a shader that draws a dot for each channel. The
 * shader maps y through the aspect ratio so that distances are in units of width and the dots are
 * round. The radius of each channel is half a cell times one minus that channel, and marks is 1
 * outside the dot, so a dark channel draws a large dark dot. The marks are mixed 70% over the
 * picture.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneColorFilter.h"

namespace {

// Each channel's dot is sized by that channel of the cell's colour, so the dots keep the picture's colours.
const char* const s_halftoneColorFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
void main()
{
    highp vec2 sampleDivisor = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
    highp vec2 cellCentre = textureCoordinate - mod(textureCoordinate, sampleDivisor) + 0.5 * sampleDivisor;
    highp vec2 here = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp vec2 centre = vec2(cellCentre.x, cellCentre.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float d = distance(here, centre);
    highp vec3 k = texture2D(inputImageTexture, cellCentre).rgb;
    highp vec3 radius = 0.5 * fractionalWidthOfPixel * (vec3(1.0) - k);
    highp vec3 marks = vec3(greaterThan(vec3(d), radius));
    highp vec3 texel = texture2D(inputImageTexture, textureCoordinate).rgb;
    gl_FragColor = vec4(mix(texel, marks, 0.7), 1.0);
}
)";

}

LumioHalftoneColorFilter::LumioHalftoneColorFilter() : LumioPixellateFilter(s_halftoneColorFragmentShader)
{
    // At construction no input has arrived, so the one-texel floor in the setter is 1/2048 and
    // 0.01 is kept; on a 1000-pixel-wide input the cells are 10 pixels wide.
    setFractionalWidthOfAPixel(0.01);
}
