#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandomSource.h"

class LumioOutput;

// Hands out the given numbers in order, then repeats the last one.
class ScriptedRandomSource : public FilterRandomSource {
public:
    explicit ScriptedRandomSource(std::vector<uint32_t> numbers) : m_numbers(numbers.begin(), numbers.end()) {}
    uint32_t next() override
    {
        uint32_t number = m_numbers.front();
        if (m_numbers.size() > 1)
            m_numbers.pop_front();
        return number;
    }

private:
    std::deque<uint32_t> m_numbers;
};

// A small opaque test photo: smooth ramps of every hue and brightness, so that each kind of filter changes it.
Image rampPhoto(int width = 24, int height = 16);
// The RGBA bytes of an image's stored bitmap at a pixel.
std::array<int, 4> pixelAt(const Image& image, int x, int y);
// The output of the filter (a filter or a group) for the image.
Image filtered(LumioOutput& filter, const Image& image);
// The largest difference of any channel of any pixel between two images of the same size.
int largestDifference(const Image& a, const Image& b);
