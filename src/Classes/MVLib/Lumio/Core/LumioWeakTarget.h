#pragma once
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"

// A target that hands everything on to a target it does not own. A filter that owns its own source (a picture it
// loads) adds itself through one of these, so that source and filter do not own each other; once the filter has
// gone the calls are dropped.
class LumioWeakTarget : public LumioInput {
public:
    explicit LumioWeakTarget(std::weak_ptr<LumioInput> target) : m_target(std::move(target)) {}

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) override;
    int nextAvailableTextureIndex() override;
    void setInputSize(Size size, int textureIndex) override;
    void setInputSizeIsTextureSize(int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    Size maximumOutputSize() override;
    void endProcessing() override;
    bool shouldIgnoreUpdatesToThisTarget() const override;
    bool enabled() const override;
    void conserveMemoryForNextFrame() override;
    bool wantsMonochromeInput() override;
    void setCurrentlyReceivingMonochromeInput(bool monochrome) override;

private:
    std::weak_ptr<LumioInput> m_target;
};
