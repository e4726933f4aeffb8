/*
 * Builds the shared filter catalogue and answers requests against it. The constructor lays out the
 * groups and entries from the fixed catalogue tables, registering each entry by fid in
 * m_idFilters, and only then reads the stored favourite fids, which resolve through that map; the
 * two steps cannot swap. Favourites are kept in three places that move together: the id array in
 * the user defaults, m_favorites and the Favorites group's subItems, and makeItem changes all
 * three at once. Position lookups go to the navigation member, thumbnail renders to the thumbnails
 * member, and each filter request makes a new filter object.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterCatalogue.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"

namespace {

// Hands out the holder itself, so instance() can fill it on demand and destroyInstance() can empty
// it while the holder stays in place.
std::unique_ptr<FilterManager>& sharedManager()
{
    // Never destroyed by the exit: the manager's filters let go of their GL state on the GPU pipeline's queue, which
    // has ended by then, and of targets that the queue's work reached.
    static auto* manager = new std::unique_ptr<FilterManager>;
    return *manager;
}

// "Clarity", "Aged" and "Toon".
const int32_t s_defaultFavorites[] = {114001, 111012, 108002};

}

// After destroyInstance() the next call builds a fresh manager; references taken from the earlier
// one then refer to a destroyed object.
FilterManager& FilterManager::instance()
{
    auto& manager = sharedManager();
    if (!manager)
        manager = std::make_unique<FilterManager>();
    return *manager;
}

void FilterManager::destroyInstance() { sharedManager().reset(); }

FilterManager::FilterManager()
    : m_filtersRoot(std::make_shared<FilterItem>()), m_favoritesGroup(std::make_shared<FilterItem>())
{
    buildCatalogue();
    m_favoritesGroup->setName("Favorites");
    readFavorites();
}

FilterManager::~FilterManager() = default;

void FilterManager::buildCatalogue()
{
    // Keyed by group name; at() throws std::out_of_range if an entry names a group missing from
    // the group list. Groups are added in the table's order, so group positions follow it.
    std::map<std::string, ItemRef> groups;
    for (const char* name : filterCatalogueGroups())
        groups[name] = addGroupWithName(name);
    for (const FilterCatalogueEntry& entry : filterCatalogueEntries())
        addFilterWithName(entry.title, entry.className, entry.fid, groups.at(entry.group));
}

// The stored array is read before the key check, so a missing key starts from the three defaults,
// which are written back before being resolved like any stored list.
void FilterManager::readFavorites()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    plist::Array stored = defaults.arrayForKey(kFavoriteFilterIdsKey);
    if (!defaults.hasKey(kFavoriteFilterIdsKey)) {
        stored.assign(std::begin(s_defaultFavorites), std::end(s_defaultFavorites));
        defaults.setObject(stored, kFavoriteFilterIdsKey);
        if (auto written = defaults.synchronize(); !written)
            zlog::error("Filters: the default favourites cannot be stored: ", written.error().message);
    }
    // Values that are not integers are skipped, so a damaged array loses only those entries.
    for (const plist::Value& value : stored) {
        const auto* fid = value.integerPtr();
        if (!fid)
            continue;
        // A stored number beyond 32 bits must not wrap onto a filter's id: the removal compares all its bits, so
        // such a favourite could never be taken away again.
        const bool inRange = *fid >= std::numeric_limits<int32_t>::min() && *fid <= std::numeric_limits<int32_t>::max();
        // Example: 4294967296 + 114001 = 4295081297 would wrap to 114001 if cast; the range check
        // sends it to end() and it is logged instead.
        auto found = inRange ? m_idFilters.find(int32_t(*fid)) : m_idFilters.end();
        if (found == m_idFilters.end()) {
            zlog::info("Filters: the stored favourite ", *fid, " names no filter of the catalogue; skipped");
            continue;
        }
        // A fid stored twice yields one favourite.
        if (std::find(m_favorites.begin(), m_favorites.end(), found->second) != m_favorites.end())
            continue;
        m_favorites.push_back(found->second);
        m_favoritesGroup->mutableSubItems().push_back(found->second);
    }
}

FilterManager::ItemRef FilterManager::addGroupWithName(const std::string& name)
{
    // The group holds no strong reference back to the root, and it is not entered in m_idFilters.
    auto group = std::make_shared<FilterItem>();
    group->setName(name);
    group->setOwner(m_filtersRoot);
    m_filtersRoot->mutableSubItems().push_back(group);
    return group;
}

FilterManager::ItemRef FilterManager::addFilterWithName(const std::string& title, const std::string& className,
                                                        int32_t fid, const ItemRef& group)
{
    auto item = std::make_shared<FilterItem>();
    item->setClassName(className);
    item->setName(title);
    item->setOwner(group);
    item->setFid(fid);
    // A later entry with the same fid replaces the earlier one here, while both stay in
    // m_allFilters and in their groups; favourites always resolve to the later one.
    m_idFilters[fid] = item;
    m_allFilters.push_back(item);
    group->mutableSubItems().push_back(item);
    return item;
}

bool FilterManager::isNoFilter(const FilterItem* item)
{
    // Exact float comparison against FilterItem's default values 0, 1, 0, 0, so the catalogue's
    // own "None" item, which keeps those defaults, counts as no filter.
    return !item
        || (item->fid() == kNoneFid && item->adjustContrast() == 0 && item->adjustSaturation() == 1
            && item->adjustGamma() == 0 && item->adjustBrightness() == 0);
}

FilterManager::ItemRef FilterManager::filterItemWithFID(int32_t fid) const
{
    // Favourites hold the items registered in m_idFilters, so where two entries share a fid and it
    // is a favourite, the registered item is returned rather than the first in m_allFilters.
    for (const ItemList* list : {&m_favorites, &m_allFilters})
        for (const ItemRef& item : *list)
            if (item->fid() == fid)
                return item;
    return nullptr;
}

void FilterManager::makeItem(const ItemRef& item, bool favorite)
{
    if (!item)
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    plist::Array stored = defaults.arrayForKey(kFavoriteFilterIdsKey);
    auto isFid = [&](const plist::Value& value) { return value.integerPtr() && *value.integerPtr() == item->fid(); };
    // Presence is judged from the stored array, not from m_favorites; asking for the state already
    // stored does nothing.
    const bool present = std::any_of(stored.begin(), stored.end(), isFid);
    if (present == favorite)
        return;
    // One item for both lists, so that the favourites and the Favorites group never disagree where two
    // entries share a fid.
    auto registered = m_idFilters.find(item->fid());
    if (registered == m_idFilters.end()) {
        zlog::error("Filters: ", item->fid(), " names no filter of the catalogue; the favourites are left as they are");
        return;
    }
    ItemList& groupItems = m_favoritesGroup->mutableSubItems();
    if (favorite) {
        stored.push_back(plist::Value(item->fid()));
        m_favorites.push_back(registered->second);
        groupItems.push_back(registered->second);
    } else {
        // Removes every stored copy of the fid, and std::erase drops every equal pointer from both
        // lists.
        stored.erase(std::remove_if(stored.begin(), stored.end(), isFid), stored.end());
        std::erase(m_favorites, registered->second);
        std::erase(groupItems, registered->second);
    }
    defaults.setObject(stored, kFavoriteFilterIdsKey);
    // A failed write is only logged; the in-memory lists and the defaults object already hold the
    // change.
    if (auto written = defaults.synchronize(); !written)
        zlog::error("Filters: the favourites cannot be stored: ", written.error().message);
}

std::shared_ptr<MVFilter> FilterManager::filterForClassName(const std::string& className) const
{
    // Any other class is wrapped; it is not made first only to be thrown away.
    const auto& classes = MVFilterClassRegistry::standard();
    // A preset class whose made object is not an MVFilter falls through to the wrapped form.
    if (classes.isPresetClass(className))
        if (auto made = std::dynamic_pointer_cast<MVFilter>(classes.makeFilter(className)))
            return made;
    return MVFilter::withBaseFilterClassName(className, 1.0f, 0);
}

std::shared_ptr<MVFilter> FilterManager::filterForFilterItem(const FilterItem& item) const
{
    // Each call makes a new filter, so adjustments set here never reach filters made earlier.
    auto filter = filterForClassName(item.className());
    const auto& adjust = filter->adjustFilter();
    adjust->setContrast(double(item.adjustContrast()));
    adjust->setSaturation(double(item.adjustSaturation()));
    adjust->setGamma(double(item.adjustGamma()));
    adjust->setBrightness(double(item.adjustBrightness()));
    return filter;
}

std::shared_ptr<MVFilter> FilterManager::clearFilter() const { return MVFilter::make(); }

void FilterManager::setClearThumb(const Image& image)
{
    // Cached images come first in getImageForItem, so they are emptied before the clear picture
    // changes to keep stale thumbnails from being returned.
    clearPreviewThumbs();
    m_thumbnails.setClearThumb(image);
}

void FilterManager::clearPreviewThumbs()
{
    for (const ItemRef& item : m_allFilters)
        item->setImage({});
}

void FilterManager::getImageForFilterItem(const ItemRef& item, bool isForReview, FilterSetupBlock setup,
                                          ImageCompletionBlock completion)
{
    m_thumbnails.renderFilterItem(item, isForReview, std::move(setup), std::move(completion));
}

Image FilterManager::getImageForCurrentItemAtIndex(uint64_t index) const
{
    // currentLeafAtIndex descends into groups, so at the root position n gives the first item of
    // group n.
    auto item = m_navigation.currentLeafAtIndex(index);
    return item ? getImageForItem(*item) : Image();
}

Image FilterManager::getImageForItemAtIndex(uint64_t index) const
{
    auto item = itemAtIndex(index);
    return item ? getImageForItem(*item) : Image();
}

Image FilterManager::getImageForGroupAtIndex(uint64_t index) const
{
    // A group's thumbnail is that of its first item.
    auto item = itemAtIndexOfGroupIndex(0, index);
    return item ? getImageForItem(*item) : Image();
}

void FilterManager::getImageForCurrentItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    m_thumbnails.renderPlain(m_navigation.currentLeafAtIndex(index), std::move(completion));
}

void FilterManager::getImageForItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    m_thumbnails.renderPlain(itemAtIndex(index), std::move(completion));
}

void FilterManager::getImageForItemAndFavAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    m_thumbnails.renderPlain(itemAndFavAtIndex(index), std::move(completion));
}

void FilterManager::getImageForFavoriteItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    m_thumbnails.renderPlain(favoriteItemAtIndex(index), std::move(completion));
}

void FilterManager::getImageForGroupAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion)
{
    // The item position goes first and the group position second, the reverse of this method's
    // parameters.
    m_thumbnails.renderPlain(itemAtIndexOfGroupIndex(index, groupIndex), std::move(completion));
}

void FilterManager::getImageForGroupAndFavAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion)
{
    m_thumbnails.renderPlain(itemAtIndexOfGroupAndFavIndex(index, groupIndex), std::move(completion));
}
