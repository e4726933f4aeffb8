/*
 * Resizes the input in two nine-tap passes. The first pass draws into a framebuffer that keeps one
 * axis of the original picture and takes the output's other axis, and the second pass draws the
 * final size. Each tap steps one texel of the original picture, so the original size is kept from
 * each non-empty input size and drives both the first-pass size and the texel offsets.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLanczosResamplingFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

// The weights sum to 0.99998. The two outer pairs are negative, so a sharp edge can come out
// brighter or darker than either side of it.
const char* const s_lanczosResamplingFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[9];
void main()
{
    lowp vec4 fragmentColor = texture2D(inputImageTexture, blurCoordinates[4]) * 0.38026;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[3]) * 0.27667;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[5]) * 0.27667;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[2]) * 0.08074;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[6]) * 0.08074;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[1]) * -0.02612;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[7]) * -0.02612;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[0]) * -0.02143;
    fragmentColor += texture2D(inputImageTexture, blurCoordinates[8]) * -0.02143;
    gl_FragColor = fragmentColor;
}
)";

}

LumioLanczosResamplingFilter::LumioLanczosResamplingFilter()
    : LumioTwoPassTextureSamplingFilter(kLumioNineTapSamplingVertexShaderString, s_lanczosResamplingFragmentShader,
                                        kLumioNineTapSamplingVertexShaderString, s_lanczosResamplingFragmentShader)
{
}

void LumioLanczosResamplingFilter::setInputSize(Size newSize, int textureIndex)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // An empty size does not overwrite the last known original, so the offsets and the
        // first-pass size keep using it.
        if (!newSize.isEmpty())
            m_originalImageSize = newSize;
        LumioTwoPassTextureSamplingFilter::setInputSize(newSize, textureIndex);
    });
}

Size LumioLanczosResamplingFilter::firstPassSize()
{
    const Size output = sizeOfFBO();
    // With an original of 1920×1080 forced to 960×540 and no axis swap, the first pass is
    // 1920×540, so only the height is resampled. With a swapping rotation it is 960×1080.
    return lumioRotationSwapsWidthAndHeight(m_inputRotation) ? Size{output.width, m_originalImageSize.height}
                                                             : Size{m_originalImageSize.width, output.height};
}

void LumioLanczosResamplingFilter::setFilterFBO()
{
    const Size size = firstPassSize();
    // The framebuffer is created only on the first call, at the first-pass size, and the offsets
    // are computed right after it.
    if (!m_filterFramebuffer) {
        createFramebuffer(m_filterFramebuffer, m_outputTexture, size, false, __FILE__);
        setupFilterForSize(sizeOfFBO());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_filterFramebuffer.get());
    // The viewport is set on every call, to the first-pass size rather than the output size.
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
}

void LumioLanczosResamplingFilter::setupFilterForSize(Size)
{
    // Before any non-empty input there is no texel size to step by, so the offsets are left as
    // they are.
    if (m_originalImageSize.isEmpty())
        return;
    runSynchronouslyOnVideoProcessingQueue([&] {
        if (lumioRotationSwapsWidthAndHeight(m_inputRotation)) {
            // With a swapping rotation the original's rows run along x, so the vertical pass steps
            // in x. A height of 1080 gives a step of 1/1080 ≈ 0.000926.
            m_verticalPassTexelWidthOffset = GLfloat(1 / m_originalImageSize.height);
            m_verticalPassTexelHeightOffset = 0;
        } else {
            m_verticalPassTexelWidthOffset = 0;
            m_verticalPassTexelHeightOffset = GLfloat(1 / m_originalImageSize.height);
        }
        m_horizontalPassTexelWidthOffset = GLfloat(1 / m_originalImageSize.width);
        m_horizontalPassTexelHeightOffset = 0;
    });
}
