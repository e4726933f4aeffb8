/*
 * Answers position questions over the manager's lists and tracks which node a picker is showing.
 * It holds a reference to the manager and reads its lists on every call, so answers follow changes
 * to the favourites at once; the combined lists (favourites then all filters; the Favorites group
 * then the root's groups) are rebuilt on each call. Positions out of range give null and absent
 * items give kNotFound. The browsed node is held weakly and starts at the root.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterNavigation.h"

#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"

#include <algorithm>

namespace {

using ItemRef = FilterNavigation::ItemRef;
using ItemList = FilterNavigation::ItemList;

// Negative ints cast to uint64_t become huge values and so give null here.
ItemRef itemAt(const ItemList& list, uint64_t index) { return index < list.size() ? list[size_t(index)] : nullptr; }

// Compares pointers, not fids, so an entry sharing a fid with another is found only by its own
// pointer.
uint64_t itemPositionIn(const ItemList& list, const ItemRef& item)
{
    auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? FilterManager::kNotFound : uint64_t(found - list.begin());
}

}

// Reads the manager's root in the initialiser, which needs the manager to declare its root before
// this member.
FilterNavigation::FilterNavigation(const FilterManager& catalogue)
    : m_catalogue(catalogue), m_currentFiltersRoot(catalogue.filtersRoot())
{
}

int32_t FilterNavigation::currentItemsCount() const
{
    auto current = currentFiltersRoot();
    // Zero once the browsed node has been destroyed.
    return current ? int32_t(current->subItems().size()) : 0;
}

ItemList FilterNavigation::allAndFavItems() const
{
    // Example: 3 favourites and 91 filters give 94 entries, with each favourite appearing at 0 to
    // 2 and again at its catalogue position.
    ItemList list = m_catalogue.favorites();
    list.insert(list.end(), m_catalogue.allFilters().begin(), m_catalogue.allFilters().end());
    return list;
}

ItemList FilterNavigation::groupsAndFavItems() const
{
    // The Favorites group takes position 0, so the root's group n sits at n + 1.
    ItemList list{m_catalogue.favoritesGroup()};
    list.insert(list.end(), m_catalogue.filtersRoot()->subItems().begin(), m_catalogue.filtersRoot()->subItems().end());
    return list;
}

ItemRef FilterNavigation::favoriteItemAtIndex(uint64_t index) const { return itemAt(m_catalogue.favorites(), index); }
ItemRef FilterNavigation::itemAtIndex(uint64_t index) const { return itemAt(m_catalogue.allFilters(), index); }
ItemRef FilterNavigation::groupAtIndex(uint64_t index) const
{
    return itemAt(m_catalogue.filtersRoot()->subItems(), index);
}
// The combined list is built afresh for each lookup.
ItemRef FilterNavigation::itemAndFavAtIndex(uint64_t index) const { return itemAt(allAndFavItems(), index); }
ItemRef FilterNavigation::groupAndFavAtIndex(uint64_t index) const { return itemAt(groupsAndFavItems(), index); }
ItemRef FilterNavigation::randomItemAtIndex(uint64_t index) const { return itemAt(m_catalogue.randoms(), index); }

ItemRef FilterNavigation::currentItemAtIndex(uint64_t index) const
{
    auto current = currentFiltersRoot();
    return current ? itemAt(current->subItems(), index) : nullptr;
}

ItemRef FilterNavigation::itemAtIndexOfGroupIndex(uint64_t index, uint64_t groupIndex) const
{
    auto group = groupAtIndex(groupIndex);
    return group ? itemAt(group->subItems(), index) : nullptr;
}

// Group position 0 is the Favorites group.
ItemRef FilterNavigation::itemAtIndexOfGroupAndFavIndex(uint64_t index, uint64_t groupIndex) const
{
    auto group = groupAndFavAtIndex(groupIndex);
    return group ? itemAt(group->subItems(), index) : nullptr;
}

uint64_t FilterNavigation::indexOfItem(const ItemRef& item) const
{
    return itemPositionIn(m_catalogue.allFilters(), item);
}
uint64_t FilterNavigation::indexOfGroup(const ItemRef& group) const
{
    return itemPositionIn(m_catalogue.filtersRoot()->subItems(), group);
}
uint64_t FilterNavigation::indexOfItemAndFav(const ItemRef& item) const
{
    return itemPositionIn(allAndFavItems(), item);
}
uint64_t FilterNavigation::indexOfGroupAndFav(const ItemRef& group) const
{
    return itemPositionIn(groupsAndFavItems(), group);
}
uint64_t FilterNavigation::favoriteIndexOfItem(const ItemRef& item) const
{
    return itemPositionIn(m_catalogue.favorites(), item);
}
uint64_t FilterNavigation::randomIndexOfItem(const ItemRef& item) const
{
    return itemPositionIn(m_catalogue.randoms(), item);
}

uint64_t FilterNavigation::indexOfItemInGroup(const ItemRef& item, const ItemRef& group) const
{
    return group ? itemPositionIn(group->subItems(), item) : FilterManager::kNotFound;
}

uint64_t FilterNavigation::indexOfItemAndFavInGroup(const ItemRef& item, const ItemRef& group) const
{
    // In the Favorites group the position is in the combined list, where a favourite is found at
    // its favourites slot first.
    if (group == m_catalogue.favoritesGroup())
        return indexOfItemAndFav(item);
    const uint64_t index = indexOfItem(item);
    // Example: with 3 favourites, catalogue position 10 becomes 13.
    return index == FilterManager::kNotFound ? FilterManager::kNotFound : index + m_catalogue.favorites().size();
}

// The favourite one step on from the item (an item that is no favourite starts from the end it steps away
// from); with no favourites the catalogue entry one step on. Both wrap.
ItemRef FilterNavigation::stepFromItem(const ItemRef& item, int step) const
{
    const ItemList& list = m_catalogue.favorites().empty() ? m_catalogue.allFilters() : m_catalogue.favorites();
    if (list.empty())
        return nullptr;
    const uint64_t index = itemPositionIn(list, item);
    if (index == FilterManager::kNotFound)
        return step > 0 ? list.front() : list.back();
    // Unsigned arithmetic: at position 0 with step -1 and 3 favourites, (0 + 3 + 2^64 - 1) wraps
    // to 2, and 2 % 3 = 2, the last one; at 2 with step 1, (2 + 3 + 1) % 3 = 0.
    return list[size_t((index + list.size() + size_t(step)) % list.size())];
}

ItemRef FilterNavigation::filterItemNextToFilterItem(const ItemRef& item) const { return stepFromItem(item, 1); }
ItemRef FilterNavigation::filterItemPrevToFilterItem(const ItemRef& item) const { return stepFromItem(item, -1); }

bool FilterNavigation::currentItemIsFilterAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : currentItemAtIndex(uint64_t(index));
    // A node without children counts as a filter, and so would an empty group; negative positions
    // give false.
    return item && item->subItems().empty();
}

bool FilterNavigation::itemFavoriteAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : itemAtIndex(uint64_t(index));
    return item && favoriteIndexOfItem(item) != FilterManager::kNotFound;
}

bool FilterNavigation::itemAndFavFavoriteAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : itemAndFavAtIndex(uint64_t(index));
    return item && favoriteIndexOfItem(item) != FilterManager::kNotFound;
}

ItemRef FilterNavigation::currentLeafAtIndex(uint64_t index) const
{
    ItemRef item = currentItemAtIndex(index);
    // Stops at a node that names a class or has no children, so the result is either a filter item
    // or an empty node.
    while (item && item->className().empty() && !item->subItems().empty())
        item = item->subItems().front();
    return item;
}

void FilterNavigation::gotoIndex(int32_t index)
{
    if (index == -2) {
        m_currentFiltersRoot = m_catalogue.filtersRoot();
    } else if (index == -1) {
        // The root and the Favorites group have no owner, so -1 leaves either where it is.
        if (auto current = currentFiltersRoot(); current && current->owner())
            m_currentFiltersRoot = current->owner();
    } else if (index >= 0) {
        // A group position out of range, or any value below -2, leaves the browsed node unchanged.
        if (auto group = groupAtIndex(uint64_t(index)))
            m_currentFiltersRoot = group;
    }
}

void FilterNavigation::gotoGroupAndFavIndex(int32_t index)
{
    if (index == 0)
        m_currentFiltersRoot = m_catalogue.favoritesGroup();
    else if (index > 0)
        gotoIndex(index - 1);
    else
        gotoIndex(index);
}
