#pragma once
#include "platform/gl/GLES2.h"

// A texture someone else owns, kept by a holder that only draws from it or into it: the owner deletes it, so the
// view must not outlive the owner's use of it. Copyable; the empty view names no texture.
class GLTextureView {
public:
    GLTextureView() = default;
    explicit GLTextureView(GLuint name) : m_name(name) {}

    GLuint name() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    bool operator==(const GLTextureView&) const = default;

private:
    GLuint m_name = 0;
};
