/*
 * Pixellates a disc of the input and leaves the rest untouched. The shader measures each
 * fragment's distance from pixelateCenter with y stretched by aspectRatio, then compares it with
 * pixelateRadius. setFractionalWidthOfAPixel never lets a cell be narrower than one input texel,
 * and setInputSize refreshes aspectRatio when the input size changes.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellatePositionFilter.h"

#include <algorithm>

#include "src/Classes/MVLib/Lumio/Core/LumioInputAspectRatio.h"

namespace {

// Inside the disc each fragment samples the centre of its cell. With fractionalWidthOfPixel 0.05,
// x = 0.123 becomes 0.123 - 0.023 + 0.025 = 0.125.
const char* const s_pixellatePositionFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
uniform lowp vec2 pixelateCenter;
uniform highp float pixelateRadius;
void main()
{
    highp vec2 here = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float dist = distance(pixelateCenter, here);
    if (dist < pixelateRadius) {
        highp vec2 sampleDivisor = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
        highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, sampleDivisor) + 0.5 * sampleDivisor;
        gl_FragColor = texture2D(inputImageTexture, samplePos);
    } else {
        gl_FragColor = texture2D(inputImageTexture, textureCoordinate);
    }
}
)";

}

LumioPixellatePositionFilter::LumioPixellatePositionFilter() : LumioFilter(s_pixellatePositionFragmentShader)
{
    setFractionalWidthOfAPixel(0.05);
}

void LumioPixellatePositionFilter::setFractionalWidthOfAPixel(double fraction)
{
    // With a 1280-wide input the floor is 1/1280, so 0.0005 is raised to about 0.00078 while 0.05
    // stays as given.
    const double texel = m_inputTextureSize.width > 0 ? 1 / m_inputTextureSize.width : 1.0 / 2048;
    m_fractionalWidthOfAPixel.set(std::max(fraction, texel));
}

void LumioPixellatePositionFilter::setInputSize(Size newSize, int textureIndex)
{
    const Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
