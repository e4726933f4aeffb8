/*
 * Sets up filters whose shaders sample a pixel's eight neighbours. A shared texel-size helper owns
 * the step uniforms: it reads them from the program once, refits them to each frame size and input
 * rotation, and takes manual overrides.
 */
#include "src/Classes/MVLib/Lumio/Lumio3x3TextureSamplingFilter.h"

Lumio3x3TextureSamplingFilter::Lumio3x3TextureSamplingFilter(const std::string& fragmentShader)
    : Lumio3x3TextureSamplingFilter(kLumioNearbyTexelSamplingVertexShaderString, fragmentShader)
{
}

Lumio3x3TextureSamplingFilter::Lumio3x3TextureSamplingFilter(const std::string& vertexShader,
                                                             const std::string& fragmentShader)
    : LumioFilter(vertexShader, fragmentShader)
{
    // The lookup comes after the base constructor has built the program, which it reads from.
    m_texelSize.lookUpUniforms(*m_filterProgram);
}

void Lumio3x3TextureSamplingFilter::setupFilterForSize(Size filterFrameSize)
{
    m_texelSize.setupForSize(*this, filterFrameSize, m_inputRotation);
}

void Lumio3x3TextureSamplingFilter::setTexelWidth(double texelWidth) { m_texelSize.setTexelWidth(*this, texelWidth); }

void Lumio3x3TextureSamplingFilter::setTexelHeight(double texelHeight)
{
    m_texelSize.setTexelHeight(*this, texelHeight);
}
