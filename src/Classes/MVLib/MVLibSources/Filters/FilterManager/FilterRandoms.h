#pragma once
#include <memory>
#include <vector>

#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"

class FilterRandomSource;

// The random filter variants: catalogue items picked at random, each copied with random adjustment values and
// shuffled, after the "None" item. Draws from the process-wide source unless handed another.
class FilterRandoms {
public:
    using ItemRef = std::shared_ptr<FilterItem>;
    using ItemList = std::vector<ItemRef>;

    FilterRandoms();
    ~FilterRandoms();

    // Replaces the variants with new ones made from `items`; `none`, when there is one, goes first.
    void generate(const ItemList& items, const ItemRef& none);
    const ItemList& items() const { return m_randoms; }
    float randomFloatBetween(float low, float high, float shift = 0);
    // Null goes back to the process-wide source.
    void setSource(std::shared_ptr<FilterRandomSource> source);

private:
    ItemList m_randoms;
    std::shared_ptr<FilterRandomSource> m_random;
};
