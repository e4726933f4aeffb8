/*
 * Keeps a frame delay line on the processing queue. Each new frame first hands the front texture
 * (the oldest frame) to the targets. The list is then rotated so that texture moves to the back,
 * and the new input is drawn into the back. Texture storage follows sizeOfFBO and is reallocated
 * for every texture when that size changes. A private framebuffer, made at the first draw,
 * attaches the back texture for each render.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioBuffer.h"

#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioBuffer::LumioBuffer()
{
    // The list starts with one texture, matching the initial m_bufferSize of 1. It gets storage
    // only once a render has recorded a size.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        m_bufferedTextures.push_back(generateTexture());
    });
}

LumioBuffer::~LumioBuffer()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Textures and framebuffer are GL names, so they are dropped here on the queue with the
        // shared context current.
        m_bufferedTextures.clear();
        m_bufferFramebuffer.reset();
    });
}

GLuint LumioBuffer::textureForOutput() const
{
    return m_bufferedTextures.empty() ? 0 : m_bufferedTextures.front().get();
}

std::vector<GLuint> LumioBuffer::bufferedTextures() const
{
    std::vector<GLuint> names;
    for (const GLTextureName& texture : m_bufferedTextures)
        names.push_back(texture.get());
    return names;
}

GLTextureName LumioBuffer::generateTexture()
{
    glActiveTexture(GL_TEXTURE0);
    GLTextureName texture = createLinearClampedTexture();
    // Before the first render m_storedSize has no width, so a new texture stays without storage
    // until renderToTextureWithVertices allocates all of them.
    if (m_storedSize.width > 0)
        allocate(texture.get());
    return texture;
}

void LumioBuffer::allocate(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_storedSize.width), GLsizei(m_storedSize.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
}

void LumioBuffer::setBufferSize(uint64_t count)
{
    if (count == 0 || count == m_bufferSize)
        return;
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Growing appends empty textures after the newest frame, so targets go on receiving the
        // oldest one. For example, going from 2 to 4 means the next two frames sent are empty
        // pictures.
        while (m_bufferedTextures.size() < count)
            m_bufferedTextures.push_back(generateTexture());
        while (m_bufferedTextures.size() > count)
            m_bufferedTextures.pop_back();
    });
    m_bufferSize = count;
}

void LumioBuffer::handOldestToTargets(const MediaTime& frameTime)
{
    // Every target is pointed at the front texture, and the retain count is set to the number of
    // targets.
    m_outputTextureRetainCount = m_targets.size();
    for (size_t i = 0; i < m_targets.size(); ++i)
        m_targets[i]->setInputTexture(m_bufferedTextures.front().get(), m_targetTextureIndices[i]);
    informTargetsAboutNewFrameAtTime(frameTime);
}

void LumioBuffer::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    handOldestToTargets(frameTime);
    // With one texture, the front and the back are the same texture, so the GPU must finish the
    // targets' reads before it is overwritten. With more, [A,B,C] sends A, becomes [B,C,A], and A
    // receives the new frame.
    if (m_bufferSize < 2) {
        glFinish();
    } else {
        std::rotate(m_bufferedTextures.begin(), m_bufferedTextures.begin() + 1, m_bufferedTextures.end());
    }
    renderToTextureWithVertices(imageVertices(), textureCoordinatesForRotation(m_inputRotation),
                                m_filterSourceTexture.name());
}

void LumioBuffer::processAtTime(const MediaTime& frameTime)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        handOldestToTargets(frameTime);
        renderToTextureWithVertices(imageVertices(), textureCoordinatesForRotation(m_inputRotation),
                                    m_filterSourceTexture.name());
    });
}

void LumioBuffer::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                              GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
    const Size size = sizeOfFBO();
    // Any change of size reallocates every texture, which discards the frames they held.
    if (!(size == m_storedSize)) {
        m_storedSize = size;
        for (const GLTextureName& texture : m_bufferedTextures)
            allocate(texture.get());
    }
    if (!m_bufferFramebuffer)
        m_bufferFramebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, m_bufferFramebuffer.get());
    // The back texture is always the destination. After a rotation it is the texture just handed
    // out.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_bufferedTextures.back().get(), 0);
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    setUniformsForProgramAtIndex(0);
    glClearColor(m_backgroundColorRed, m_backgroundColorGreen, m_backgroundColorBlue, m_backgroundColorAlpha);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices, textureCoordinates,
             m_filterInputTextureUniform, sourceTexture, 2);
}
