/*
 * Hands the framebuffer size and any set steps to the texel-size helper, which writes texelWidth
 * and texelHeight for the neighbour-sampling vertex shader.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputCrossTextureSamplingFilter.h"

LumioTwoInputCrossTextureSamplingFilter::LumioTwoInputCrossTextureSamplingFilter(const std::string& fragmentShader)
    : LumioTwoInputFilter(kLumioTwoInputNearbyTexelSamplingVertexShaderString, fragmentShader)
{
}

void LumioTwoInputCrossTextureSamplingFilter::setupFilterForSize(Size filterFrameSize)
{
    // Only the first input's rotation decides whether the axes are exchanged.
    m_texelSize.setupForSize(filterFrameSize, m_inputRotation);
}

void LumioTwoInputCrossTextureSamplingFilter::setTexelWidth(double texelWidth)
{
    m_texelSize.setTexelWidth(texelWidth);
}

void LumioTwoInputCrossTextureSamplingFilter::setTexelHeight(double texelHeight)
{
    m_texelSize.setTexelHeight(texelHeight);
}
