/*
 * Blurs along one direction with nine taps. The vertex shader places the taps at −4 to +4 steps of
 * one direction vector, and the fragment shader weights them. That vector is the only uniform
 * computed on the CPU. It is worked out again after any change of blur size, angle, input size or
 * rotation, from the angle in degrees, the blur size and the input's width and height.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioMotionBlurFilter.h"

#include <cmath>
#include <numbers>

namespace {

// Each tap coordinate is the pixel's coordinate plus a whole multiple of directionalTexelStep. A
// zero step therefore gives nine reads of the same pixel.
const char* const s_motionBlurVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp vec2 directionalTexelStep;
varying vec2 textureCoordinate;
varying vec2 oneStepBackTextureCoordinate;
varying vec2 twoStepsBackTextureCoordinate;
varying vec2 threeStepsBackTextureCoordinate;
varying vec2 fourStepsBackTextureCoordinate;
varying vec2 oneStepForwardTextureCoordinate;
varying vec2 twoStepsForwardTextureCoordinate;
varying vec2 threeStepsForwardTextureCoordinate;
varying vec2 fourStepsForwardTextureCoordinate;
void main()
{
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate.xy;
    oneStepBackTextureCoordinate = inputTextureCoordinate.xy - directionalTexelStep;
    twoStepsBackTextureCoordinate = inputTextureCoordinate.xy - 2.0 * directionalTexelStep;
    threeStepsBackTextureCoordinate = inputTextureCoordinate.xy - 3.0 * directionalTexelStep;
    fourStepsBackTextureCoordinate = inputTextureCoordinate.xy - 4.0 * directionalTexelStep;
    oneStepForwardTextureCoordinate = inputTextureCoordinate.xy + directionalTexelStep;
    twoStepsForwardTextureCoordinate = inputTextureCoordinate.xy + 2.0 * directionalTexelStep;
    threeStepsForwardTextureCoordinate = inputTextureCoordinate.xy + 3.0 * directionalTexelStep;
    fourStepsForwardTextureCoordinate = inputTextureCoordinate.xy + 4.0 * directionalTexelStep;
}
)";

// The weights are symmetric and add up to 1 (0.18 + 2 × (0.15 + 0.12 + 0.09 + 0.05)), so a flat
// area keeps its brightness.
const char* const s_motionBlurFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying vec2 textureCoordinate;
varying vec2 oneStepBackTextureCoordinate;
varying vec2 twoStepsBackTextureCoordinate;
varying vec2 threeStepsBackTextureCoordinate;
varying vec2 fourStepsBackTextureCoordinate;
varying vec2 oneStepForwardTextureCoordinate;
varying vec2 twoStepsForwardTextureCoordinate;
varying vec2 threeStepsForwardTextureCoordinate;
varying vec2 fourStepsForwardTextureCoordinate;
void main()
{
    lowp vec4 fragmentColor = texture2D(inputImageTexture, textureCoordinate) * 0.18;
    fragmentColor += texture2D(inputImageTexture, oneStepBackTextureCoordinate) * 0.15;
    fragmentColor += texture2D(inputImageTexture, twoStepsBackTextureCoordinate) * 0.12;
    fragmentColor += texture2D(inputImageTexture, threeStepsBackTextureCoordinate) * 0.09;
    fragmentColor += texture2D(inputImageTexture, fourStepsBackTextureCoordinate) * 0.05;
    fragmentColor += texture2D(inputImageTexture, oneStepForwardTextureCoordinate) * 0.15;
    fragmentColor += texture2D(inputImageTexture, twoStepsForwardTextureCoordinate) * 0.12;
    fragmentColor += texture2D(inputImageTexture, threeStepsForwardTextureCoordinate) * 0.09;
    fragmentColor += texture2D(inputImageTexture, fourStepsForwardTextureCoordinate) * 0.05;
    gl_FragColor = fragmentColor;
}
)";

}

LumioMotionBlurFilter::LumioMotionBlurFilter() : LumioFilter(s_motionBlurVertexShader, s_motionBlurFragmentShader)
{
    // Runs at construction so the uniform holds a defined step, zero while there is no input size,
    // before the first draw.
    recalculateTexelOffsets();
}

void LumioMotionBlurFilter::setBlurSize(double blurSize)
{
    m_blurSize = blurSize;
    recalculateTexelOffsets();
}

void LumioMotionBlurFilter::setBlurAngle(double blurAngle)
{
    m_blurAngle = blurAngle;
    recalculateTexelOffsets();
}

void LumioMotionBlurFilter::setInputSize(Size newSize, int textureIndex)
{
    const Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    // The size is read before the base call so the step is redone only when the stored size
    // actually changed, and never for an empty size.
    if (!newSize.isEmpty() && !(m_inputTextureSize == previous))
        recalculateTexelOffsets();
}

void LumioMotionBlurFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    // The rotation decides which axis the angle is measured from, so every rotation change redoes
    // the step.
    LumioFilter::setInputRotation(rotation, textureIndex);
    recalculateTexelOffsets();
}

// Before any input the size is unknown: the step stays at zero, which draws the picture unblurred.
void LumioMotionBlurFilter::recalculateTexelOffsets()
{
    const double w = m_inputTextureSize.width;
    const double h = m_inputTextureSize.height;
    Point step;
    if (w > 0 && h > 0) {
        // Degrees to radians: 90 becomes π/2.
        const double angle = m_blurAngle * std::numbers::pi / 180;
        // Without a swap, a 640×480 input at blur size 2.5 and angle 0 gives x = 2.5 × 1 ×
        // (480/640) / 640 ≈ 0.00293 and y = 0. At angle 90 it gives x ≈ 0 and y = 2.5 / 640 =
        // 0.00390625.
        if (lumioRotationSwapsWidthAndHeight(m_inputRotation))
            step = {m_blurSize * std::sin(angle) * (w / h) / h, m_blurSize * std::cos(angle) / h};
        else
            step = {m_blurSize * std::cos(angle) * (h / w) / w, m_blurSize * std::sin(angle) / w};
    }
    m_directionalTexelStep.set(step);
}
