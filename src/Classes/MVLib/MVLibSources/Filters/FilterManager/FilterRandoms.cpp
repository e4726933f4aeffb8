/*
 * Makes the random filter variants. generate draws up to fifteen distinct catalogue items and
 * copies each three times with contrast, saturation, gamma and brightness drawn by
 * randomFloatBetween. It then shuffles the copies by repeatedly drawing one and removing it, and
 * puts the none item in front. Every draw goes through the shared FilterRandomSource in m_random,
 * which setSource can replace with a seeded one.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandoms.h"

#include <algorithm>
#include <cmath>

#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandomSource.h"

namespace {

constexpr int s_pickedItems = 15;
constexpr int s_variantsPerItem = 3;

// A position drawn in [0, count] kept below the count: the draw can reach its upper end.
size_t positionBelow(float drawn, size_t count)
{
    // A negative draw truncates to 0, and a draw equal to count (5.0 with count 5) gives 4; count
    // must be non-zero, which both callers ensure.
    return std::min(size_t(std::max(0.0f, std::trunc(drawn))), count - 1);
}

}

FilterRandoms::FilterRandoms() : m_random(FilterRandomSource::system()) {}

FilterRandoms::~FilterRandoms() = default;

void FilterRandoms::setSource(std::shared_ptr<FilterRandomSource> source)
{
    m_random = source ? std::move(source) : FilterRandomSource::system();
}

float FilterRandoms::randomFloatBetween(float low, float high, float shift)
{
    // The range loses shift/2 of its width at each end; low -1, high 1, shift 0.5 gives s 0.25, d
    // 2 and the range [-0.5, 0.5], and low 0, high 2 gives [0.5, 1.5].
    const float s = float(double(shift) * 0.5);
    const float d = high - low;
    const float narrowedHigh = std::fma(-d, s, high);
    const float narrowedLow = std::fma(d, s, low);
    // The 31-bit draw divided by 2^31 is rounded to float, so draws near 2^31 give exactly 1.
    const float r = float(m_random->next() % 2147483648u) / 2147483648.0f;
    return std::fma(r, narrowedHigh - narrowedLow, narrowedLow);
}

void FilterRandoms::generate(const ItemList& items, const ItemRef& none)
{
    m_randoms.clear();
    ItemList picked;
    ItemList variants;
    const float n = float(items.size());
    // With fewer than fifteen items every item ends up picked; a repeated draw is simply redrawn.
    while (int(picked.size()) < s_pickedItems && picked.size() < items.size()) {
        const ItemRef& item = items[positionBelow(randomFloatBetween(0, n), items.size())];
        // Items compare by pointer, so two equal items held in separate objects both count.
        if (std::find(picked.begin(), picked.end(), item) != picked.end())
            continue;
        picked.push_back(item);
        for (int i = 0; i < s_variantsPerItem; ++i) {
            auto variant = std::make_shared<FilterItem>();
            variant->setClassName(item->className());
            variant->setName(item->name());
            variant->setFid(item->fid());
            variant->setAdjustContrast(randomFloatBetween(-1, 1, 0.5f));
            variant->setAdjustSaturation(randomFloatBetween(0, 2, 0.5f));
            variant->setAdjustGamma(randomFloatBetween(-1, 1, 0.5f));
            variant->setAdjustBrightness(randomFloatBetween(-1, 1, 0.5f));
            variants.push_back(std::move(variant));
        }
    }
    // Draw-and-remove shuffle: each pass moves one randomly chosen variant to the end of
    // m_randoms.
    while (!variants.empty()) {
        const size_t index = positionBelow(randomFloatBetween(0, float(variants.size())), variants.size());
        m_randoms.push_back(variants[index]);
        variants.erase(variants.begin() + std::ptrdiff_t(index));
    }
    if (none)
        m_randoms.insert(m_randoms.begin(), none);
}
