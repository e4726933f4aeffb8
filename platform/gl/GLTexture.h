#pragma once
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"
#include "platform/gl/GLTextureView.h"

// A new 2D texture, linear filtering, clamped to its edges, without storage; left unbound. The context must be
// current.
GLTextureName createLinearClampedTexture();

// A texture slot that either owns its texture (deleted with the slot, see GLName) or borrows one that its owner
// deletes (a caller's texture, a pixel buffer's): the holder reads one name either way and never frees a borrowed
// one. Move-only.
class GLTexture {
public:
    GLTexture() = default;
    GLTexture(GLTextureName owned) : m_owned(std::move(owned)) {}
    GLTexture(GLTextureView borrowed) : m_borrowed(borrowed) {}

    GLuint name() const { return m_owned ? m_owned.get() : m_borrowed.name(); }
    explicit operator bool() const { return name() != 0; }
    bool isOwned() const { return bool(m_owned); }
    GLTextureView view() const { return GLTextureView(name()); }

    // Hands over the owned texture (empty when borrowed) and leaves the slot empty.
    GLTextureName take();
    // Empties the slot: an owned texture is deleted, a borrowed one forgotten.
    void reset();

private:
    GLTextureName m_owned;
    GLTextureView m_borrowed;
};
