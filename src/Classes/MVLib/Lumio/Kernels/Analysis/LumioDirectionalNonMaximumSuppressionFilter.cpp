/*
 * Thins edges by keeping a pixel only where its red magnitude is at least that of both neighbours
 * one step along its packed direction, then fades the survivors between the two thresholds. The
 * steps follow each frame size through setupFilterForSize until either setter pins them.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalNonMaximumSuppressionFilter.h"

namespace {

// Green and blue are unpacked from 0..1 back to -1..1 and scaled by the texel step. Packed (1,
// 0.5) therefore samples one texel to the right and one to the left. step(first, r) is 1 when r >=
// first, so a tie with a neighbour survives.
const char* const s_directionalNonMaximumSuppressionFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform mediump float upperThreshold;
uniform mediump float lowerThreshold;
void main()
{
    vec3 current = texture2D(inputImageTexture, textureCoordinate).rgb;
    highp vec2 direction = ((current.gb * 2.0) - 1.0) * vec2(texelWidth, texelHeight);
    float first = texture2D(inputImageTexture, textureCoordinate + direction).r;
    float second = texture2D(inputImageTexture, textureCoordinate - direction).r;
    float multiplier = step(first, current.r) * step(second, current.r);
    float kept = smoothstep(lowerThreshold, upperThreshold, current.r) * multiplier;
    gl_FragColor = vec4(vec3(kept), 1.0);
}
)";

}

LumioDirectionalNonMaximumSuppressionFilter::LumioDirectionalNonMaximumSuppressionFilter()
    : LumioFilter(s_directionalNonMaximumSuppressionFragmentShader)
{
}

// The step goes through the uniform table like every other value, so filters sharing the program keep their own.
void LumioDirectionalNonMaximumSuppressionFilter::setupFilterForSize(Size filterFrameSize)
{
    // After either setter has run, size changes no longer touch either step. An empty size is
    // skipped to avoid dividing by zero.
    if (m_hasOverriddenImageSizeFactor || filterFrameSize.isEmpty())
        return;
    // One texel of the frame being rendered, in each direction.
    m_texelWidth.set(1 / filterFrameSize.width);
    m_texelHeight.set(1 / filterFrameSize.height);
}

void LumioDirectionalNonMaximumSuppressionFilter::setTexelWidth(double texelWidth)
{
    // The flag is shared, so setting one axis also freezes the other at its current value.
    m_hasOverriddenImageSizeFactor = true;
    m_texelWidth.set(texelWidth);
}

void LumioDirectionalNonMaximumSuppressionFilter::setTexelHeight(double texelHeight)
{
    m_hasOverriddenImageSizeFactor = true;
    m_texelHeight.set(texelHeight);
}
