#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterNavigation.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandoms.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterThumbnails.h"

class FilterRandomSource;
class MVFilter;

// How to use the catalogue.
// FilterManager::instance() is the fixed catalogue of filters: ten groups of FilterItems (91 entries, built from
// FilterCatalogue.cpp), the user's favourites (fids stored under kFavoriteFilterIdsKey) and lookup by fid
// (filterItemWithFID; fid 100000 is "None", no filter). A FilterItem only names a filter class; to apply it, call
// filterForFilterItem(item): it returns a new MVFilter (a LumioFilterGroup) whose last stage is the colour adjust
// stage carrying the item's four adjustment values; add it as the target of a LumioPicture (or any source), process,
// read back, and drop it. Preset classes are rows in PresetRows*.cpp built by PresetBuilder; any other name is a
// pipeline filter wrapped in an MVFilter; MVFilterClassRegistry resolves names and nothing outside its tables can be
// made. Thumbnails: setClearThumb(small image) once, then getImageForFilterItem(item, review, setup, completion)
// from any thread; requests are rendered one after another on the processing queue and every completion runs
// exactly once, on the main queue (null image when the request cannot be served). generateRandoms() makes the 46
// random variants ("None" + 15 items x 3 adjusted copies) read with randomItemAtIndex; setRandomSource makes them
// reproducible in tests.
class FilterManager {
public:
    static constexpr const char* kFavoriteFilterIdsKey = "favorite_filters_ids";
    static constexpr int32_t kNoneFid = 100000;
    // The position reported for an object a list does not hold.
    static constexpr uint64_t kNotFound = uint64_t(std::numeric_limits<int64_t>::max());

    using ItemRef = std::shared_ptr<FilterItem>;
    using ItemList = std::vector<ItemRef>;
    using FilterSetupBlock = std::function<void(MVFilter&)>;
    using ImageCompletionBlock = std::function<void(Image)>;

    static FilterManager& instance();
    // The next instance() builds a new catalogue (favourites read again from the defaults).
    static void destroyInstance();

    FilterManager();
    ~FilterManager();
    FilterManager(const FilterManager&) = delete;
    FilterManager& operator=(const FilterManager&) = delete;

    // The catalogue.
    const ItemRef& filtersRoot() const { return m_filtersRoot; }
    ItemRef currentFiltersRoot() const { return m_navigation.currentFiltersRoot(); }
    const ItemRef& favoritesGroup() const { return m_favoritesGroup; }
    const ItemList& allFilters() const { return m_allFilters; }
    const ItemList& favorites() const { return m_favorites; }
    const std::map<int32_t, ItemRef>& idFilters() const { return m_idFilters; }

    ItemRef addGroupWithName(const std::string& name);
    ItemRef addFilterWithName(const std::string& title, const std::string& className, int32_t fid,
                              const ItemRef& group);
    // The first item with the fid among the favourites, then among all items; null when none.
    ItemRef filterItemWithFID(int32_t fid) const;
    // Whether applying the item leaves a picture as it is: no item, or "None" at the adjust stage's neutral
    // values. A random variant of "None" carries its own adjustments and changes the picture like any filter.
    static bool isNoFilter(const FilterItem* item);
    // Adds or removes the item's fid in the stored favourites (stored at once); the item registered under the fid
    // goes into both the favourites and the Favorites group.
    void makeItem(const ItemRef& item, bool favorite);

    // Counts and positions.
    int32_t favoriteItemsCount() const { return int32_t(m_favorites.size()); }
    int32_t allItemsCount() const { return int32_t(m_allFilters.size()); }
    int32_t randomsCount() const { return int32_t(m_randoms.items().size()); }
    int32_t currentItemsCount() const { return m_navigation.currentItemsCount(); }
    int32_t groupsCount() const { return int32_t(m_filtersRoot->subItems().size()); }
    int32_t groupsAndFavCount() const { return groupsCount() + 1; }
    int32_t allAndFavItemsCount() const { return favoriteItemsCount() + allItemsCount(); }
    ItemList allAndFavItems() const { return m_navigation.allAndFavItems(); }
    ItemList groupsAndFavItems() const { return m_navigation.groupsAndFavItems(); }
    ItemRef favoriteItemAtIndex(uint64_t index) const { return m_navigation.favoriteItemAtIndex(index); }
    ItemRef itemAtIndex(uint64_t index) const { return m_navigation.itemAtIndex(index); }
    ItemRef currentItemAtIndex(uint64_t index) const { return m_navigation.currentItemAtIndex(index); }
    ItemRef groupAtIndex(uint64_t index) const { return m_navigation.groupAtIndex(index); }
    ItemRef itemAndFavAtIndex(uint64_t index) const { return m_navigation.itemAndFavAtIndex(index); }
    ItemRef groupAndFavAtIndex(uint64_t index) const { return m_navigation.groupAndFavAtIndex(index); }
    ItemRef randomItemAtIndex(uint64_t index) const { return m_navigation.randomItemAtIndex(index); }
    ItemRef itemAtIndexOfGroupIndex(uint64_t index, uint64_t groupIndex) const
    {
        return m_navigation.itemAtIndexOfGroupIndex(index, groupIndex);
    }
    ItemRef itemAtIndexOfGroupAndFavIndex(uint64_t index, uint64_t groupIndex) const
    {
        return m_navigation.itemAtIndexOfGroupAndFavIndex(index, groupIndex);
    }
    uint64_t indexOfItem(const ItemRef& item) const { return m_navigation.indexOfItem(item); }
    uint64_t indexOfGroup(const ItemRef& group) const { return m_navigation.indexOfGroup(group); }
    uint64_t indexOfItemInGroup(const ItemRef& item, const ItemRef& group) const
    {
        return m_navigation.indexOfItemInGroup(item, group);
    }
    uint64_t indexOfItemAndFav(const ItemRef& item) const { return m_navigation.indexOfItemAndFav(item); }
    uint64_t indexOfGroupAndFav(const ItemRef& group) const { return m_navigation.indexOfGroupAndFav(group); }
    uint64_t favoriteIndexOfItem(const ItemRef& item) const { return m_navigation.favoriteIndexOfItem(item); }
    uint64_t randomIndexOfItem(const ItemRef& item) const { return m_navigation.randomIndexOfItem(item); }
    uint64_t indexOfItemAndFavInGroup(const ItemRef& item, const ItemRef& group) const
    {
        return m_navigation.indexOfItemAndFavInGroup(item, group);
    }
    ItemRef filterItemNextToFilterItem(const ItemRef& item) const
    {
        return m_navigation.filterItemNextToFilterItem(item);
    }
    ItemRef filterItemPrevToFilterItem(const ItemRef& item) const
    {
        return m_navigation.filterItemPrevToFilterItem(item);
    }

    // Navigation.
    bool isInRoot() const { return currentFiltersRoot() == m_filtersRoot; }
    bool currentItemIsFilterAtIndex(int32_t index) const { return m_navigation.currentItemIsFilterAtIndex(index); }
    bool itemIsFilterAtIndex(int32_t) const { return true; }
    bool itemFavoriteAtIndex(int32_t index) const { return m_navigation.itemFavoriteAtIndex(index); }
    bool itemAndFavFavoriteAtIndex(int32_t index) const { return m_navigation.itemAndFavFavoriteAtIndex(index); }
    // -2 the root, -1 the current node's owner, n >= 0 the root's group n.
    void gotoIndex(int32_t index) { m_navigation.gotoIndex(index); }
    // As gotoIndex, except 0 the Favorites group and n >= 1 the root's group n - 1.
    void gotoGroupAndFavIndex(int32_t index) { m_navigation.gotoGroupAndFavIndex(index); }

    // Making filters: new objects the caller holds.
    std::shared_ptr<MVFilter> filterForFilterItem(const FilterItem& item) const;
    std::shared_ptr<MVFilter> filterForClassName(const std::string& className) const;
    std::shared_ptr<MVFilter> clearFilter() const;

    // Thumbnails of the clear (unfiltered) picture.
    // A null or empty image means the bundle's "dm.jpg".
    void setClearThumb(const Image& image);
    Image clearThumb() const { return m_thumbnails.clearThumb(); }
    void clearPreviewThumbs();
    // Renders the item's thumbnail asynchronously. `setup` runs on the calling thread with the filter before it
    // is used; `completion` runs once: on the main queue with the image, or at once with a null image when there
    // is no item or no clear picture (setup is then not called).
    void getImageForFilterItem(const ItemRef& item, bool isForReview, FilterSetupBlock setup,
                               ImageCompletionBlock completion);
    // Synchronous: the item's cached image, else its class (not wrapped) run over the clear picture.
    Image getImageForItem(const FilterItem& item) const { return m_thumbnails.imageForItem(item); }
    Image getImageForCurrentItemAtIndex(uint64_t index) const;
    Image getImageForItemAtIndex(uint64_t index) const;
    Image getImageForGroupAtIndex(uint64_t index) const;
    // Asynchronous by position, completion on the main queue (null at once for a position out of range).
    void getImageForCurrentItemAtIndex(uint64_t index, ImageCompletionBlock completion);
    void getImageForItemAtIndex(uint64_t index, ImageCompletionBlock completion);
    void getImageForItemAndFavAtIndex(uint64_t index, ImageCompletionBlock completion);
    void getImageForFavoriteItemAtIndex(uint64_t index, ImageCompletionBlock completion);
    void getImageForGroupAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion);
    void getImageForGroupAndFavAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion);

    // Random variants.
    void generateRandoms() { m_randoms.generate(m_allFilters, filterItemWithFID(kNoneFid)); }
    const ItemList& randoms() const { return m_randoms.items(); }
    float randomFloatBetween(float low, float high, float shift = 0)
    {
        return m_randoms.randomFloatBetween(low, high, shift);
    }
    void setRandomSource(std::shared_ptr<FilterRandomSource> source) { m_randoms.setSource(std::move(source)); }

private:
    void buildCatalogue();
    void readFavorites();

    ItemRef m_filtersRoot;
    ItemRef m_favoritesGroup;
    ItemList m_allFilters;
    ItemList m_favorites;
    std::map<int32_t, ItemRef> m_idFilters;
    FilterNavigation m_navigation{*this};   // after the root it starts at
    FilterRandoms m_randoms;
    FilterThumbnails m_thumbnails;
};
