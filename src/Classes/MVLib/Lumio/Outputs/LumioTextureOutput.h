#pragma once
#include <memory>

#include "platform/gl/GLTextureView.h"
#include "src/Classes/MVLib/Lumio/Core/LumioSinkInput.h"

class LumioTextureOutput;

class LumioTextureOutputDelegate {
public:
    virtual ~LumioTextureOutputDelegate() = default;
    // On the processing queue; the texture is output.texture().
    virtual void newFrameReadyFromTextureOutput(LumioTextureOutput&) {}
};

// A target that hands its input texture to a delegate as each frame arrives.
class LumioTextureOutput : public LumioSinkInput {
public:
    void setDelegate(std::weak_ptr<LumioTextureOutputDelegate> delegate) { m_delegate = std::move(delegate); }
    GLuint texture() const { return m_texture.name(); }

    void newFrameReadyAtTime(const MediaTime&, int) override
    {
        if (auto delegate = m_delegate.lock())
            delegate->newFrameReadyFromTextureOutput(*this);
    }
    void setInputTexture(GLuint texture, int) override { m_texture = GLTextureView(texture); }

protected:
    LumioTextureOutput() = default;

private:
    std::weak_ptr<LumioTextureOutputDelegate> m_delegate;
    GLTextureView m_texture;   // the source's output, borrowed
};
