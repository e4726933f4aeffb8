/*
 * Keeps the step to the neighbouring texel for a filter's nearby-sampling shader and writes it
 * through that filter's own uniform setter. lookUpUniforms has to run against the program before
 * any setter, or the uniform locations are still -1 when the values are written. setupForSize
 * recomputes the step for each new frame size until setTexelWidth or setTexelHeight pins it.
 */
#include "src/Classes/MVLib/Lumio/LumioTexelSize.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

void LumioTexelSize::lookUpUniforms(const GLProgram& program)
{
    m_texelWidthUniform = program.uniformIndex("texelWidth");
    m_texelHeightUniform = program.uniformIndex("texelHeight");
}

void LumioTexelSize::setupForSize(LumioFilter& filter, Size filterFrameSize, LumioRotationMode inputRotation)
{
    // Once either setter has run, later size changes leave both steps alone; an empty size returns
    // before it could divide by zero.
    if (m_hasOverriddenImageSizeFactor || filterFrameSize.isEmpty())
        return;
    m_texelWidth = 1.0 / filterFrameSize.width;
    m_texelHeight = 1.0 / filterFrameSize.height;
    // Example: a 640x480 frame under a rotation that swaps the axes sends 1/480 as texelWidth and
    // 1/640 as texelHeight, while texelWidth() still answers 1/640.
    const bool swapped = lumioRotationSwapsWidthAndHeight(inputRotation);
    filter.setFloat(GLfloat(swapped ? m_texelHeight : m_texelWidth), m_texelWidthUniform);
    filter.setFloat(GLfloat(swapped ? m_texelWidth : m_texelHeight), m_texelHeightUniform);
}

void LumioTexelSize::setTexelWidth(LumioFilter& filter, double texelWidth)
{
    // Setting one axis pins both, because setupForSize checks the one flag and then stops updating
    // the other axis as well.
    m_hasOverriddenImageSizeFactor = true;
    m_texelWidth = texelWidth;
    filter.setFloat(GLfloat(texelWidth), m_texelWidthUniform);
}

void LumioTexelSize::setTexelHeight(LumioFilter& filter, double texelHeight)
{
    m_hasOverriddenImageSizeFactor = true;
    m_texelHeight = texelHeight;
    filter.setFloat(GLfloat(texelHeight), m_texelHeightUniform);
}
