#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"

#include <algorithm>

namespace {

using ItemRef = FilterManager::ItemRef;
using ItemList = FilterManager::ItemList;

ItemRef at(const ItemList& list, uint64_t index) { return index < list.size() ? list[size_t(index)] : nullptr; }

uint64_t positionOf(const ItemList& list, const ItemRef& item)
{
    auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? FilterManager::kNotFound : uint64_t(found - list.begin());
}

}

int32_t FilterManager::currentItemsCount() const
{
    auto current = currentFiltersRoot();
    return current ? int32_t(current->subItems().size()) : 0;
}

FilterManager::ItemList FilterManager::allAndFavItems() const
{
    ItemList list = m_favorites;
    list.insert(list.end(), m_allFilters.begin(), m_allFilters.end());
    return list;
}

FilterManager::ItemList FilterManager::groupsAndFavItems() const
{
    ItemList list{m_favoritesGroup};
    list.insert(list.end(), m_filtersRoot->subItems().begin(), m_filtersRoot->subItems().end());
    return list;
}

ItemRef FilterManager::favoriteItemAtIndex(uint64_t index) const { return at(m_favorites, index); }
ItemRef FilterManager::itemAtIndex(uint64_t index) const { return at(m_allFilters, index); }
ItemRef FilterManager::groupAtIndex(uint64_t index) const { return at(m_filtersRoot->subItems(), index); }
ItemRef FilterManager::itemAndFavAtIndex(uint64_t index) const { return at(allAndFavItems(), index); }
ItemRef FilterManager::groupAndFavAtIndex(uint64_t index) const { return at(groupsAndFavItems(), index); }
ItemRef FilterManager::randomItemAtIndex(uint64_t index) const { return at(m_randoms, index); }

ItemRef FilterManager::currentItemAtIndex(uint64_t index) const
{
    auto current = currentFiltersRoot();
    return current ? at(current->subItems(), index) : nullptr;
}

ItemRef FilterManager::itemAtIndexOfGroupIndex(uint64_t index, uint64_t groupIndex) const
{
    auto group = groupAtIndex(groupIndex);
    return group ? at(group->subItems(), index) : nullptr;
}

ItemRef FilterManager::itemAtIndexOfGroupAndFavIndex(uint64_t index, uint64_t groupIndex) const
{
    auto group = groupAndFavAtIndex(groupIndex);
    return group ? at(group->subItems(), index) : nullptr;
}

uint64_t FilterManager::indexOfItem(const ItemRef& item) const { return positionOf(m_allFilters, item); }
uint64_t FilterManager::indexOfGroup(const ItemRef& group) const
{
    return positionOf(m_filtersRoot->subItems(), group);
}
uint64_t FilterManager::indexOfItemAndFav(const ItemRef& item) const { return positionOf(allAndFavItems(), item); }
uint64_t FilterManager::indexOfGroupAndFav(const ItemRef& group) const
{
    return positionOf(groupsAndFavItems(), group);
}
uint64_t FilterManager::favoriteIndexOfItem(const ItemRef& item) const { return positionOf(m_favorites, item); }
uint64_t FilterManager::randomIndexOfItem(const ItemRef& item) const { return positionOf(m_randoms, item); }

uint64_t FilterManager::indexOfItemInGroup(const ItemRef& item, const ItemRef& group) const
{
    return group ? positionOf(group->subItems(), item) : kNotFound;
}

uint64_t FilterManager::indexOfItemAndFavInGroup(const ItemRef& item, const ItemRef& group) const
{
    if (group == m_favoritesGroup)
        return indexOfItemAndFav(item);
    const uint64_t index = indexOfItem(item);
    return index == kNotFound ? kNotFound : index + m_favorites.size();
}

// The favourite one step on from the item (an item that is no favourite starts from the end it steps away
// from); with no favourites the catalogue entry one step on. Both wrap.
ItemRef FilterManager::stepFromItem(const ItemRef& item, int step) const
{
    const ItemList& list = m_favorites.empty() ? m_allFilters : m_favorites;
    if (list.empty())
        return nullptr;
    const uint64_t index = positionOf(list, item);
    if (index == kNotFound)
        return step > 0 ? list.front() : list.back();
    return list[size_t((index + list.size() + size_t(step)) % list.size())];
}

ItemRef FilterManager::filterItemNextToFilterItem(const ItemRef& item) const { return stepFromItem(item, 1); }
ItemRef FilterManager::filterItemPrevToFilterItem(const ItemRef& item) const { return stepFromItem(item, -1); }

bool FilterManager::currentItemIsFilterAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : currentItemAtIndex(uint64_t(index));
    return item && item->subItems().empty();
}

bool FilterManager::itemFavoriteAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : itemAtIndex(uint64_t(index));
    return item && favoriteIndexOfItem(item) != kNotFound;
}

bool FilterManager::itemAndFavFavoriteAtIndex(int32_t index) const
{
    auto item = index < 0 ? nullptr : itemAndFavAtIndex(uint64_t(index));
    return item && favoriteIndexOfItem(item) != kNotFound;
}

void FilterManager::gotoIndex(int32_t index)
{
    if (index == -2) {
        m_currentFiltersRoot = m_filtersRoot;
    } else if (index == -1) {
        if (auto current = currentFiltersRoot(); current && current->owner())
            m_currentFiltersRoot = current->owner();
    } else if (index >= 0) {
        if (auto group = groupAtIndex(uint64_t(index)))
            m_currentFiltersRoot = group;
    }
}

void FilterManager::gotoGroupAndFavIndex(int32_t index)
{
    if (index == 0)
        m_currentFiltersRoot = m_favoritesGroup;
    else if (index > 0)
        gotoIndex(index - 1);
    else
        gotoIndex(index);
}
