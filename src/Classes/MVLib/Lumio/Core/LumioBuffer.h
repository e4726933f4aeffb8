#pragma once
#include <algorithm>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// A delay line: its targets receive the frame that arrived bufferSize frames earlier (empty pictures until that
// many have arrived). The frames wait in a list of textures, oldest first; the oldest is handed out, then reused
// for the newest.
class LumioBuffer : public LumioFilter {
public:
    ~LumioBuffer() override;

    uint64_t bufferSize() const { return m_bufferSize; }
    // 0 and the present size change nothing; a smaller size drops the newest textures.
    void setBufferSize(uint64_t count);

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void prepareForImageCapture() override {}
    GLuint textureForOutput() const override;
    // Re-sends the oldest frame and overwrites the newest, moving nothing.
    void processAtTime(const MediaTime& frameTime);
    // Processing queue: the list's names, oldest first.
    std::vector<GLuint> bufferedTextures() const;

protected:
    LumioBuffer();

private:
    void handOldestToTargets(const MediaTime& frameTime);
    GLTextureName generateTexture();
    void allocate(GLuint texture);

    std::vector<GLTextureName> m_bufferedTextures;   // processing queue
    uint64_t m_bufferSize = 1;
    Size m_storedSize;   // the size the textures have storage for
    GLFramebufferName m_bufferFramebuffer;
};
