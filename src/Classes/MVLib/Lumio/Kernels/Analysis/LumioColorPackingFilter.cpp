/*
 * Halves the input in each direction, packing the red values of four neighbouring input pixels
 * into the RGBA of one output pixel. The shared four-corner vertex shader offsets its samples by
 * texelWidth and texelHeight, and those steps are derived here from the input texture size.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioColorPackingFilter.h"

namespace {

const std::string s_colorPackingFragmentShader =
    std::string("precision lowp float;\n") + kLumioFourCornerSamplingFragmentDeclarations + R"(void main()
{
    float upperLeft = texture2D(inputImageTexture, upperLeftInputTextureCoordinate).r;
    float upperRight = texture2D(inputImageTexture, upperRightInputTextureCoordinate).r;
    float lowerLeft = texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).r;
    float lowerRight = texture2D(inputImageTexture, lowerRightInputTextureCoordinate).r;
    gl_FragColor = vec4(upperLeft, upperRight, lowerLeft, lowerRight);
}
)";

}

LumioColorPackingFilter::LumioColorPackingFilter()
    : LumioFilter(kLumioFourCornerSamplingVertexShaderString, s_colorPackingFragmentShader)
{
}

void LumioColorPackingFilter::setupFilterForSize(Size)
{
    // With no input size yet, the uniforms keep their old values instead of dividing by zero.
    if (m_inputTextureSize.isEmpty())
        return;
    // Half an input texel: a 640-wide input gives 0.5 / 640 = 0.00078125.
    m_texelWidth.set(GLfloat(0.5 / m_inputTextureSize.width));
    m_texelHeight.set(GLfloat(0.5 / m_inputTextureSize.height));
}

Size LumioColorPackingFilter::sizeOfFBO()
{
    const Size maximum = maximumOutputSize();
    // A zero maximum means no cap. Only the width is compared: an input 1280 wide with a 640 x 480
    // maximum gets a 640 x 480 framebuffer.
    if (maximum == Size{} || m_inputTextureSize.width < maximum.width)
        return outputFrameSize();
    return maximum;
}

Size LumioColorPackingFilter::outputFrameSize() const
{
    return {m_inputTextureSize.width / 2, m_inputTextureSize.height / 2};
}
