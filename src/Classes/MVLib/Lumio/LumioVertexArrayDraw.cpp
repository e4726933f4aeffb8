#include "src/Classes/MVLib/Lumio/LumioVertexArrayDraw.h"

void lumioDrawPositionsOnly(GLenum mode, const GLfloat* positions, GLsizei count)
{
    GLint attributeCount = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributeCount);
    std::vector<GLuint> switchedOff;
    for (GLuint attribute = 1; attribute < GLuint(attributeCount); ++attribute) {
        GLint enabled = 0;
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled) {
            glDisableVertexAttribArray(attribute);
            switchedOff.push_back(attribute);
        }
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(mode, 0, count);
    for (GLuint attribute : switchedOff)
        glEnableVertexAttribArray(attribute);
}
