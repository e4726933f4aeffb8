#pragma once
#include <utility>

#include "platform/gl/GLES2.h"

// A texture, framebuffer or renderbuffer name that is deleted when its holder goes, so no function pairs a
// glGen with a glDelete by hand. Move-only. The holder must go (or be reset) where its context is current:
// on the GPU pipeline's processing queue.
template<void (*Generate)(GLsizei, GLuint*), void (*Delete)(GLsizei, const GLuint*)>
class GLName {
public:
    GLName() = default;
    // Takes over a name made elsewhere.
    explicit GLName(GLuint name) : m_name(name) {}
    // A new name; the context must be current.
    static GLName generate()
    {
        GLName made;
        Generate(1, &made.m_name);
        return made;
    }
    GLName(GLName&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
    GLName& operator=(GLName&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_name = std::exchange(other.m_name, 0);
        }
        return *this;
    }
    ~GLName() { reset(); }

    GLuint get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    // Deletes the name now (nothing when there is none).
    void reset()
    {
        if (m_name)
            Delete(1, &m_name);
        m_name = 0;
    }

private:
    GLuint m_name = 0;
};

using GLFramebufferName = GLName<glGenFramebuffers, glDeleteFramebuffers>;
using GLRenderbufferName = GLName<glGenRenderbuffers, glDeleteRenderbuffers>;
using GLTextureName = GLName<glGenTextures, glDeleteTextures>;
