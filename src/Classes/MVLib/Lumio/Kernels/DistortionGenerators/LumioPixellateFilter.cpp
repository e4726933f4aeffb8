/*
 * Cell-sampling base shared by the halftone filters. It clamps the cell width to one input texel
 * and updates the aspect ratio when the input size changes.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"

#include <algorithm>

#include "src/Classes/MVLib/Lumio/Core/LumioInputAspectRatio.h"

namespace {

// A cell is the fraction wide and the fraction over aspectRatio high, in texture units. For
// 1000x500 (aspect 0.5) and 0.05, that is 0.05 by 0.1, or 50 by 50 pixels, and each pixel reads
// its cell's centre.
const char* const s_pixellateFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
void main()
{
    highp vec2 sampleDivisor = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
    highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, sampleDivisor) + 0.5 * sampleDivisor;
    gl_FragColor = texture2D(inputImageTexture, samplePos);
}
)";

}

LumioPixellateFilter::LumioPixellateFilter() : LumioPixellateFilter(s_pixellateFragmentShader) {}

LumioPixellateFilter::LumioPixellateFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader)
{
    // Before any input the floor is 1/2048, so 0.05 is kept.
    setFractionalWidthOfAPixel(0.05);
}

void LumioPixellateFilter::setFractionalWidthOfAPixel(double fraction)
{
    // At width 640 the floor is 1/640, so 0.001 becomes 0.0015625. The clamp applies only when the
    // value is set; a later change of input size does not apply it again.
    const double texel = m_inputTextureSize.width > 0 ? 1 / m_inputTextureSize.width : 1.0 / 2048;
    m_fractionalWidthOfAPixel.set(std::max(fraction, texel));
}

void LumioPixellateFilter::setInputSize(Size newSize, int textureIndex)
{
    // Captured before the base call, which overwrites m_inputTextureSize.
    const Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    // The helper returns a ratio only when it decides one is due, taking rotation into account;
    // otherwise the current ratio stays.
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
