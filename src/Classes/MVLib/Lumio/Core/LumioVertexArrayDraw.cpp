/*
 * Small helpers that set vertex attribute arrays and call glDrawArrays directly, for drawing
 * anything other than a filter's usual textured quad.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

void lumioDrawFullQuad(GLint positionAttribute, GLint textureCoordinateAttribute)
{
    static const GLfloat textureCoordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(textureCoordinateAttribute));
    // Positions come from the filter's shared image vertices, four corners matching the four
    // texture coordinates above.
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, LumioFilter::imageVertices());
    glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void lumioDrawPositionsOnly(GLenum mode, const GLfloat* positions, GLsizei count)
{
    // A stride of 0 means the coordinate pairs are tightly packed.
    lumioDrawAttributeZeroOnly(mode, 2, GL_FLOAT, 0, positions, count);
}

void lumioDrawAttributeZeroOnly(GLenum mode, GLint components, GLenum type, GLsizei stride, const void* data,
                                GLsizei count)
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
    glVertexAttribPointer(0, components, type, GL_FALSE, stride, data);
    glDrawArrays(mode, 0, count);
    // Only the arrays found enabled are switched back on. Attribute 0 stays enabled after the
    // draw.
    for (GLuint attribute : switchedOff)
        glEnableVertexAttribArray(attribute);
}

void lumioDrawAdditively(const std::function<void()>& draw)
{
    // The blend equation and function stay as set here; only GL_BLEND itself is switched off
    // afterwards.
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    draw();
    glDisable(GL_BLEND);
}
