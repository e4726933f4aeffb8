#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

using Rgba = std::array<int, 4>;

// RGBA8 pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    static Pixels filled(int width, int height, Rgba colour);
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba colour);
};

// Whether every channel is within `tolerance` (llvmpipe computes at fp32, so a channel may be 1 or 2 off).
testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2);

// A source of raw pixels: uploads them once, pushes them to its targets on demand.
class RawSource : public LumioOutput {
public:
    explicit RawSource(const Pixels& pixels);
    // A source of that size whose texture has storage but no pixels (for size checks).
    RawSource(int width, int height);
    void push(MediaTime frameTime = MediaTime::indefinite());

private:
    Size m_size;
};

// A target that records what its source tells it.
class RecordingTarget : public LumioInput {
public:
    struct Frame {
        MediaTime time;
        int textureIndex;
    };

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int) override
    {
        m_texture = GLTextureView(texture);
        ++m_textureHandOvers;
    }
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int) override { m_delegate = delegate; }
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(Size size, int) override { m_sizes.push_back(size); }
    void setInputRotation(LumioRotationMode rotation, int) override { m_rotation = rotation; }
    Size maximumOutputSize() override { return {}; }
    void endProcessing() override { ++m_endProcessingCount; }
    bool shouldIgnoreUpdatesToThisTarget() const override { return m_ignoreUpdates; }
    bool enabled() const override { return true; }
    void conserveMemoryForNextFrame() override { ++m_conserveMemoryCount; }
    bool wantsMonochromeInput() override { return false; }
    void setCurrentlyReceivingMonochromeInput(bool) override {}

    // Read on the test's thread once the queue has run.
    std::vector<Frame> m_frames;
    std::vector<Size> m_sizes;
    GLTextureView m_texture;   // the last texture handed over, borrowed
    int m_textureHandOvers = 0;
    std::weak_ptr<LumioTextureDelegate> m_delegate;
    LumioRotationMode m_rotation = LumioNoRotation;
    int m_endProcessingCount = 0;
    int m_conserveMemoryCount = 0;
    bool m_ignoreUpdates = false;
    // When set, runs on each frame (on the queue).
    std::function<void(const Frame&)> m_onFrame;
};

// The filter's framebuffer, read on the processing queue.
Pixels readFramebuffer(LumioFilter& filter);

// Runs `work` on the processing queue and waits.
void onQueue(const std::function<void()>& work);
