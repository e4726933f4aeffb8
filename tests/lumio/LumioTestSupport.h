#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioOutput.h"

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
    void push(LumioFrameTime frameTime = LumioFrameTime::indefinite());

private:
    Size m_size;
};

// The filter's framebuffer, read on the processing queue.
Pixels readFramebuffer(LumioFilter& filter);

// Runs `work` on the processing queue and waits.
void onQueue(const std::function<void()>& work);
