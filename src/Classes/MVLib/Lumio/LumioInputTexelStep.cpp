/*
 * Looks up a kernel's texel-step uniforms once, and resends their values only when the input size
 * really changes.
 */
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

void LumioInputTexelStep::lookUpUniforms(const GLProgram& program)
{
    m_texWidthUniform = program.uniformIndex("texWidth");
    m_texHeightUniform = program.uniformIndex("texHeight");
}

void LumioInputTexelStep::inputSizeChanged(LumioFilter& filter, Size previous, Size current)
{
    // An unchanged size needs no resend, and an empty one has no texel to step to.
    if (current == previous || current.isEmpty())
        return;
    filter.setFloat(GLfloat(1 / current.width), m_texWidthUniform);
    filter.setFloat(GLfloat(1 / current.height), m_texHeightUniform);
}
