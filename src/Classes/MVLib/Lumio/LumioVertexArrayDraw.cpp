/*
 * Drawing helpers that change GL state around a single draw call.
 */
#include "src/Classes/MVLib/Lumio/LumioVertexArrayDraw.h"

void lumioDrawPositionsOnly(GLenum mode, const GLfloat* positions, GLsizei count)
{
    lumioDrawAttributeZeroOnly(mode, 2, GL_FLOAT, 0, positions, count);
}

void lumioDrawAttributeZeroOnly(GLenum mode, GLint components, GLenum type, GLsizei stride, const void* data,
                                GLsizei count)
{
    GLint attributeCount = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributeCount);
    std::vector<GLuint> switchedOff;
    // The loop starts at 1 because attribute 0 carries the draw's own positions.
    for (GLuint attribute = 1; attribute < GLuint(attributeCount); ++attribute) {
        GLint enabled = 0;
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled) {
            glDisableVertexAttribArray(attribute);
            switchedOff.push_back(attribute);
        }
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, components, type, GL_FALSE, stride, data);
    glDrawArrays(mode, 0, count);
    // Only the arrays that were enabled are enabled again; their pointers were never touched, so
    // they read as they did before.
    for (GLuint attribute : switchedOff)
        glEnableVertexAttribArray(attribute);
}

// Draws with additive blending, one plus one, so the draw's output is summed into the framebuffer;
// blending is switched off afterwards whatever its earlier state was.
void lumioDrawAdditively(const std::function<void()>& draw)
{
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    draw();
    glDisable(GL_BLEND);
}
