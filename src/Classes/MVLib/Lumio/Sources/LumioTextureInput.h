#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

// A source for an existing GL texture of the shared context: the texture itself, borrowed (the caller keeps owning
// it), or a copy of it made now (duplicate) that the source owns.
class LumioTextureInput : public LumioOutput {
public:
    void processTextureWithFrameTime(const MediaTime& frameTime);
    Size textureSize() const { return m_textureSize; }

protected:
    LumioTextureInput(GLuint texture, Size size, bool duplicate = false);

private:
    Size m_textureSize;
};
