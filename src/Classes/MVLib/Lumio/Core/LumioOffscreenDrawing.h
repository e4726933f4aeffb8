#pragma once
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

class GLProgram;

// A framebuffer of its own with a texture of a fixed size, into which an input texture is drawn through one
// program (the standard vertex shader and the given fragment shader reading "inputImageTexture"): the sinks that
// read frames back (movie writer, raw data output) draw through it. Everything, the constructor too, runs on the
// processing queue; the framebuffer is made at the first draw.
class LumioOffscreenDrawing {
public:
    LumioOffscreenDrawing(Size size, const std::string& fragmentShader, const char* sourceFile);
    ~LumioOffscreenDrawing();
    LumioOffscreenDrawing(const LumioOffscreenDrawing&) = delete;
    LumioOffscreenDrawing& operator=(const LumioOffscreenDrawing&) = delete;

    Size size() const { return m_size; }
    // Clears to opaque black and draws the input over the whole framebuffer, which stays bound, then waits for
    // the GPU.
    void draw(GLuint inputTexture);

private:
    Size m_size;
    std::shared_ptr<GLProgram> m_program;
    GLint m_positionAttribute = 0;
    GLint m_textureCoordinateAttribute = 1;
    GLint m_inputTextureUniform = -1;
    GLFramebufferName m_framebuffer;
    GLTextureName m_texture;
};
