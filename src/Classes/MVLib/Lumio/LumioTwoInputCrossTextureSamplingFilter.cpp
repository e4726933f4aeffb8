/*
 * A two-input filter whose vertex shader samples neighbouring texels; the step comes from the
 * LumioTexelSize helper and is recomputed for each frame size unless setTexelWidth or
 * setTexelHeight has pinned it.
 */
#include "src/Classes/MVLib/Lumio/LumioTwoInputCrossTextureSamplingFilter.h"

LumioTwoInputCrossTextureSamplingFilter::LumioTwoInputCrossTextureSamplingFilter(const std::string& fragmentShader)
    : LumioTwoInputFilter(kLumioTwoInputNearbyTexelSamplingVertexShaderString, fragmentShader)
{
    // The uniforms are looked up as soon as the program exists, before any size can be set.
    m_texelSize.lookUpUniforms(*m_filterProgram);
}

void LumioTwoInputCrossTextureSamplingFilter::setupFilterForSize(Size filterFrameSize)
{
    m_texelSize.setupForSize(*this, filterFrameSize, m_inputRotation);
}

void LumioTwoInputCrossTextureSamplingFilter::setTexelWidth(double texelWidth)
{
    m_texelSize.setTexelWidth(*this, texelWidth);
}

void LumioTwoInputCrossTextureSamplingFilter::setTexelHeight(double texelHeight)
{
    m_texelSize.setTexelHeight(*this, texelHeight);
}
