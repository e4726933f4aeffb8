/*
 * Builds the morphology shaders as text at run time. stepsFor limits the radius to 1..4 steps.
 * vertexShader emits a centre coordinate and one pair of coordinates per step, at ±k texel
 * offsets. fragmentShader takes the max or min over the centre and those pairs. Both passes get
 * the same program; the texelWidthOffset and texelHeightOffset uniforms set each pass's direction.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyFilter.h"

#include <algorithm>

namespace {

// Example: radius 0 gives 1 step and radius 7 gives 4, so a pass reads at most 9 samples.
unsigned stepsFor(unsigned radius) { return std::clamp(radius, 1u, 4u); }

std::string vertexShader(unsigned steps)
{
    std::string text = "attribute vec4 position; attribute vec2 inputTextureCoordinate; "
                       "uniform float texelWidthOffset; uniform float texelHeightOffset; "
                       "varying vec2 centerTextureCoordinate; ";
    // Every step needs its own pair of varyings, so 4 steps declare 9 vec2 varyings, the centre
    // included.
    for (unsigned k = 1; k <= steps; ++k)
        text +=
            "varying vec2 stepNegative" + std::to_string(k) + "; varying vec2 stepPositive" + std::to_string(k) + "; ";
    text += "void main() { gl_Position = position; vec2 offset = vec2(texelWidthOffset, texelHeightOffset); "
            "centerTextureCoordinate = inputTextureCoordinate; ";
    for (unsigned k = 1; k <= steps; ++k) {
        const std::string n = std::to_string(k);
        // Example: step 2 with an offset of (w, 0) samples at x − 2w and x + 2w.
        text += "stepNegative" + n + " = inputTextureCoordinate - offset * " + n + ".0; ";
        text += "stepPositive" + n + " = inputTextureCoordinate + offset * " + n + ".0; ";
    }
    return text + "}";
}

// One-channel kernels need little precision; the colour ones keep it for all four channels.
std::string fragmentShader(unsigned steps, bool maximum, bool rgba)
{
    const std::string precision = rgba ? "highp" : "lowp";
    const std::string type = rgba ? "vec4" : "float";
    // ".r" makes each sample a float so it fits the float extreme.
    const std::string channel = rgba ? "" : ".r";
    const std::string pick = maximum ? "max" : "min";
    std::string text = "precision " + precision + " float; varying vec2 centerTextureCoordinate; ";
    for (unsigned k = 1; k <= steps; ++k)
        text +=
            "varying vec2 stepNegative" + std::to_string(k) + "; varying vec2 stepPositive" + std::to_string(k) + "; ";
    text += "uniform sampler2D inputImageTexture; void main() { " + type
        + " extreme = texture2D(inputImageTexture, centerTextureCoordinate)" + channel + "; ";
    for (unsigned k = 1; k <= steps; ++k) {
        const std::string n = std::to_string(k);
        text += "extreme = " + pick + "(extreme, texture2D(inputImageTexture, stepNegative" + n + ")" + channel + "); ";
        text += "extreme = " + pick + "(extreme, texture2D(inputImageTexture, stepPositive" + n + ")" + channel + "); ";
    }
    // Grey output repeats red in RGB with alpha 1; the rgba form takes the extreme of alpha too.
    text += rgba ? "gl_FragColor = extreme; }" : "gl_FragColor = vec4(vec3(extreme), 1.0); }";
    return text;
}

}

// Both passes are given identical vertex and fragment texts built from the same step count.
LumioMorphologyFilter::LumioMorphologyFilter(unsigned radius, Extreme extreme, bool rgba)
    : LumioTwoPassTextureSamplingFilter(
        vertexShader(stepsFor(radius)), fragmentShader(stepsFor(radius), extreme == Extreme::Maximum, rgba),
        vertexShader(stepsFor(radius)), fragmentShader(stepsFor(radius), extreme == Extreme::Maximum, rgba))
{
    // The base starts at spacing 0, which samples the centre only; one texel per step makes each step reach the
    // next pixel.
    setVerticalTexelSpacing(1.0);
    setHorizontalTexelSpacing(1.0);
}
