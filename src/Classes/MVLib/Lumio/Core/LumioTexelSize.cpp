/*
 * Keeps the texel steps and their two uniforms together: each framebuffer size sets both steps
 * from that size, until either setter pins a step, after which sizes leave both alone.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSize.h"

void LumioTexelSize::setupForSize(Size filterFrameSize, LumioRotationMode inputRotation)
{
    if (m_hasOverriddenImageSizeFactor || filterFrameSize.isEmpty())
        return;
    // For a 1920 x 1080 frame the steps are 1/1920 ≈ 0.00052 and 1/1080 ≈ 0.00093; under a
    // rotation that swaps the axes, the texelWidth uniform gets the 1/1080.
    m_texelWidth = 1.0 / filterFrameSize.width;
    m_texelHeight = 1.0 / filterFrameSize.height;
    const bool swapped = lumioRotationSwapsWidthAndHeight(inputRotation);
    m_shaderTexelWidth.set(GLfloat(swapped ? m_texelHeight : m_texelWidth));
    m_shaderTexelHeight.set(GLfloat(swapped ? m_texelWidth : m_texelHeight));
}

void LumioTexelSize::setTexelWidth(double texelWidth)
{
    m_hasOverriddenImageSizeFactor = true;
    m_texelWidth = texelWidth;
    m_shaderTexelWidth.set(GLfloat(texelWidth));
}

void LumioTexelSize::setTexelHeight(double texelHeight)
{
    m_hasOverriddenImageSizeFactor = true;
    m_texelHeight = texelHeight;
    m_shaderTexelHeight.set(GLfloat(texelHeight));
}
