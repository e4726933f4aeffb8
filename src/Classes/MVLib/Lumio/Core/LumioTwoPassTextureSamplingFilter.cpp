/*
 * Gives a two-pass filter a sampling step for each pass: the first program steps along the image's
 * height and the second along its width. Each step is a texel spacing divided by a side of the
 * framebuffer. The steps are recomputed when the size or a spacing changes, and each program
 * receives its pair as two floats just before its pass draws.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioTwoPassTextureSamplingFilter::LumioTwoPassTextureSamplingFilter(const std::string& firstStageVertexShader,
                                                                     const std::string& firstStageFragmentShader,
                                                                     const std::string& secondStageVertexShader,
                                                                     const std::string& secondStageFragmentShader)
    : LumioTwoPassFilter(firstStageVertexShader, firstStageFragmentShader, secondStageVertexShader,
                         secondStageFragmentShader)
{
    // These lookups are optional, so a program without these uniforms gets location -1.
    // glUniform1f on location -1 is ignored, so drawing still works.
    m_verticalPassTexelWidthOffsetUniform = m_filterProgram->optionalUniformIndex("texelWidthOffset");
    m_verticalPassTexelHeightOffsetUniform = m_filterProgram->optionalUniformIndex("texelHeightOffset");
    m_horizontalPassTexelWidthOffsetUniform = m_secondFilterProgram->optionalUniformIndex("texelWidthOffset");
    m_horizontalPassTexelHeightOffsetUniform = m_secondFilterProgram->optionalUniformIndex("texelHeightOffset");
}

void LumioTwoPassTextureSamplingFilter::setupFilterForSize(Size filterFrameSize)
{
    if (filterFrameSize.isEmpty())
        return;   // no framebuffer yet: the next one sets the steps
    runSynchronouslyOnVideoProcessingQueue([&] {
        // The first pass reads the unrotated input: with swapped axes the image's height runs along its width.
        if (lumioRotationSwapsWidthAndHeight(m_inputRotation)) {
            m_verticalPassTexelWidthOffset = GLfloat(m_verticalTexelSpacing / filterFrameSize.height);
            m_verticalPassTexelHeightOffset = 0;
        } else {
            m_verticalPassTexelWidthOffset = 0;
            // Unrotated, a spacing of 1 on a 640 x 480 framebuffer gives a vertical step of 1/480
            // along y.
            m_verticalPassTexelHeightOffset = GLfloat(m_verticalTexelSpacing / filterFrameSize.height);
        }
        // This step is always along x and divides by the width, because the second pass reads the
        // first pass's texture at its own size. A spacing of 2 at width 640 gives 2/640.
        m_horizontalPassTexelWidthOffset = GLfloat(m_horizontalTexelSpacing / filterFrameSize.width);
        m_horizontalPassTexelHeightOffset = 0;
    });
}

void LumioTwoPassTextureSamplingFilter::setUniformsForProgramAtIndex(unsigned programIndex)
{
    LumioTwoPassFilter::setUniformsForProgramAtIndex(programIndex);
    // Index 0 is the first (vertical) program. Any other index gets the second program's
    // horizontal steps, after the base class has replayed its own uniform table.
    if (programIndex == 0) {
        glUniform1f(m_verticalPassTexelWidthOffsetUniform, m_verticalPassTexelWidthOffset);
        glUniform1f(m_verticalPassTexelHeightOffsetUniform, m_verticalPassTexelHeightOffset);
    } else {
        glUniform1f(m_horizontalPassTexelWidthOffsetUniform, m_horizontalPassTexelWidthOffset);
        glUniform1f(m_horizontalPassTexelHeightOffsetUniform, m_horizontalPassTexelHeightOffset);
    }
}

void LumioTwoPassTextureSamplingFilter::setVerticalTexelSpacing(double spacing)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // The step follows at once from the current framebuffer size. With no framebuffer yet,
        // setupFilterForSize returns early and the step is set later.
        m_verticalTexelSpacing = spacing;
        setupFilterForSize(sizeOfFBO());
    });
}

void LumioTwoPassTextureSamplingFilter::setHorizontalTexelSpacing(double spacing)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_horizontalTexelSpacing = spacing;
        setupFilterForSize(sizeOfFBO());
    });
}
