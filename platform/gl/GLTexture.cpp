/*
 * Makes plain 2D textures, and lets a GLTexture slot hand over or drop what it holds. An owned
 * name is deleted under GLName's rules; a borrowed one is only forgotten.
 */
#include "platform/gl/GLTexture.h"

GLTextureName createLinearClampedTexture()
{
    GLTextureName texture = GLTextureName::generate();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GLTextureName GLTexture::take()
{
    m_borrowed = {};
    return std::move(m_owned);
}

void GLTexture::reset()
{
    m_owned.reset();
    m_borrowed = {};
}
