/*
 * Gives the 3x3 kernels their nine-point sampling. The nearby-texel vertex shader is used unless a
 * subclass passes its own. The texel step lives in m_texelSize and is recomputed whenever a
 * framebuffer is created.
 */
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

Lumio3x3TextureSamplingFilter::Lumio3x3TextureSamplingFilter(const std::string& fragmentShader)
    : Lumio3x3TextureSamplingFilter(kLumioNearbyTexelSamplingVertexShaderString, fragmentShader)
{
}

Lumio3x3TextureSamplingFilter::Lumio3x3TextureSamplingFilter(const std::string& vertexShader,
                                                             const std::string& fragmentShader)
    : LumioFilter(vertexShader, fragmentShader)
{
}

void Lumio3x3TextureSamplingFilter::setupFilterForSize(Size filterFrameSize)
{
    // bindFramebuffer calls this only when it creates a framebuffer, with that framebuffer's size,
    // so the step always matches the size actually drawn.
    m_texelSize.setupForSize(filterFrameSize, m_inputRotation);
}

void Lumio3x3TextureSamplingFilter::setTexelWidth(double texelWidth) { m_texelSize.setTexelWidth(texelWidth); }

void Lumio3x3TextureSamplingFilter::setTexelHeight(double texelHeight) { m_texelSize.setTexelHeight(texelHeight); }
