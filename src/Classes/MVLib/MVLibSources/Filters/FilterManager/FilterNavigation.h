#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"

class FilterManager;

// Where things are in a filter catalogue and which of its nodes is being browsed: the positions of items among
// all filters, the favourites, the groups and the random variants, the favourite next to an item, and the node a
// picker shows. Reads the catalogue it is made for, which outlives it.
class FilterNavigation {
public:
    using ItemRef = std::shared_ptr<FilterItem>;
    using ItemList = std::vector<ItemRef>;

    explicit FilterNavigation(const FilterManager& catalogue);

    ItemRef currentFiltersRoot() const { return m_currentFiltersRoot.lock(); }
    int32_t currentItemsCount() const;
    ItemList allAndFavItems() const;
    ItemList groupsAndFavItems() const;

    ItemRef favoriteItemAtIndex(uint64_t index) const;
    ItemRef itemAtIndex(uint64_t index) const;
    ItemRef currentItemAtIndex(uint64_t index) const;
    ItemRef groupAtIndex(uint64_t index) const;
    ItemRef itemAndFavAtIndex(uint64_t index) const;
    ItemRef groupAndFavAtIndex(uint64_t index) const;
    ItemRef randomItemAtIndex(uint64_t index) const;
    ItemRef itemAtIndexOfGroupIndex(uint64_t index, uint64_t groupIndex) const;
    ItemRef itemAtIndexOfGroupAndFavIndex(uint64_t index, uint64_t groupIndex) const;
    // The first item of the current node's child at `index`, descending while the node is a group.
    ItemRef currentLeafAtIndex(uint64_t index) const;

    uint64_t indexOfItem(const ItemRef& item) const;
    uint64_t indexOfGroup(const ItemRef& group) const;
    uint64_t indexOfItemInGroup(const ItemRef& item, const ItemRef& group) const;
    uint64_t indexOfItemAndFav(const ItemRef& item) const;
    uint64_t indexOfGroupAndFav(const ItemRef& group) const;
    uint64_t favoriteIndexOfItem(const ItemRef& item) const;
    uint64_t randomIndexOfItem(const ItemRef& item) const;
    uint64_t indexOfItemAndFavInGroup(const ItemRef& item, const ItemRef& group) const;
    ItemRef filterItemNextToFilterItem(const ItemRef& item) const;
    ItemRef filterItemPrevToFilterItem(const ItemRef& item) const;

    bool currentItemIsFilterAtIndex(int32_t index) const;
    bool itemFavoriteAtIndex(int32_t index) const;
    bool itemAndFavFavoriteAtIndex(int32_t index) const;
    // -2 the root, -1 the current node's owner, n >= 0 the root's group n.
    void gotoIndex(int32_t index);
    // As gotoIndex, except 0 the Favorites group and n >= 1 the root's group n - 1.
    void gotoGroupAndFavIndex(int32_t index);

private:
    ItemRef stepFromItem(const ItemRef& item, int step) const;

    const FilterManager& m_catalogue;
    std::weak_ptr<FilterItem> m_currentFiltersRoot;
};
