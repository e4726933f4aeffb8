#pragma once
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"

// Base of the graph's end points (writer, read-back outputs): a target that takes frames and passes nothing on,
// so the size, rotation, memory and monochrome hints mean nothing to it unless it says otherwise.
class LumioSinkInput : public LumioInput {
public:
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int) override
    {
        m_textureDelegate = delegate;
    }
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(Size, int) override {}
    void setInputRotation(LumioRotationMode, int) override {}
    Size maximumOutputSize() override { return {}; }
    void endProcessing() override {}
    bool shouldIgnoreUpdatesToThisTarget() const override { return false; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void conserveMemoryForNextFrame() override {}
    bool wantsMonochromeInput() override { return false; }
    void setCurrentlyReceivingMonochromeInput(bool) override {}

protected:
    std::weak_ptr<LumioTextureDelegate> m_textureDelegate;
    bool m_enabled = true;
};
