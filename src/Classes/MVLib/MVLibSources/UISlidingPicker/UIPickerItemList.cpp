/*
 * Converts between a dictionary of item records and picker items, and keeps the per-item thumbnail
 * cache in step with a picker's loaded range. `read` accepts only absolute file paths that fall
 * inside the given folders, and orders the selection by each element's selection index. `write`
 * turns a selection back into records and adds the totals from `totalsOf`, where each photo counts
 * a fixed number of seconds. `forgetLeaving` and `recrop` both clear an item's cached image, so
 * the picker asks for that thumbnail again.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <optional>

namespace pickeritems {

namespace {

std::optional<std::filesystem::path> filePath(const std::string& url)
{
    static const std::string scheme = "file://";
    std::string path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
    if (path.empty() || path.front() != '/' || path.find("://") != std::string::npos)
        return std::nullopt;
    return std::filesystem::weakly_canonical(path);
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto base = std::filesystem::weakly_canonical(folder);
    auto mismatch = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return mismatch.first == base.end();
}

}

// Example: one 10-second video and two photos give a duration of 10 + 4 + 4 = 18, with 2 photos
// and 1 video.
Totals totalsOf(const std::vector<std::shared_ptr<UIPickerItem>>& selected)
{
    Totals totals;
    for (const auto& item : selected) {
        if (item->isVideo()) {
            totals.duration += item->duration();
            ++totals.videos;
        } else {
            totals.duration += photoSeconds;
            ++totals.photos;
        }
    }
    return totals;
}

std::vector<std::filesystem::path> applicationFolders() { return {paths::home(), Bundle::main().resourcePath()}; }

List read(const plist::Dict& data, const std::vector<std::filesystem::path>& allowedFolders)
{
    List list;
    auto found = data.find(dataKey);
    const plist::Array* elements = found == data.end() ? nullptr : found->second.arrayPtr();
    // A missing "Data" key and a "Data" value that is not an array both end here with an empty
    // list.
    if (!elements)
        return list;
    std::vector<std::optional<int64_t>> places;
    for (const auto& element : *elements) {
        const plist::Dict* dict = element.dictPtr();
        // Skipped elements add nothing to `places`, so `places[i]` always belongs to
        // `list.items[i]`.
        if (!dict)
            continue;
        const plist::Value& url = element[itemURLKey];
        // Returns an empty list, which discards any items already read from earlier elements.
        if (!url.isString())
            return {};
        auto path = filePath(*url.stringPtr());
        bool allowed = false;
        // A path that `filePath` rejected fails every folder test and is refused.
        for (const auto& folder : allowedFolders)
            allowed = allowed || (path && inside(*path, folder));
        if (!allowed) {
            zlog::warning("picker item refused: \"", *url.stringPtr(),
                          "\" is no file inside the application's folders");
            continue;
        }
        auto item = std::make_shared<UIPickerItem>();
        // The item keeps the canonical path rather than the URL as written.
        item->setUrl(path->string());
        bool video = element[itemIsVideoKey].numberOr(0) != 0;
        item->setType(video ? UIPickerItem::typeVideo : UIPickerItem::typePhoto);
        if (video)
            item->setDuration(element[itemDurationKey].numberOr(0));
        item->setCropping(int(element[itemCroppingKey].numberOr(0)));
        const plist::Value& place = element[itemSelectionIndexKey];
        // An element without a numeric selection index is never selected.
        places.push_back(place.isNumber() ? std::optional<int64_t>(int64_t(place.numberOr(0))) : std::nullopt);
        list.items.push_back(std::move(item));
    }
    // Builds the selection by rank: for each rank k, the first item whose place is k. Example:
    // places {2, none, 0} give selection {2, 0}. Missing ranks are skipped, a duplicate rank
    // selects only its first item, and a rank at or beyond the item count never matches.
    for (int64_t k = 0; k < int64_t(list.items.size()); ++k)
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i] == k) {
                list.selection.push_back(int(i));
                break;
            }
    return list;
}

void forgetLeaving(const PickerRange& old, const PickerRange& kept,
                   const std::vector<std::shared_ptr<UIPickerItem>>& items, PickerThumbRequests& requests)
{
    // Indexes beyond the item list have no image to clear, but their waiting requests are still
    // dropped.
    for (int index = old.location; index < old.end(); ++index) {
        if (kept.contains(index))
            continue;
        if (index < int(items.size()))
            items[size_t(index)]->setImage({});
        requests.dropWaiting(index);
    }
}

// Order in the array is the selection order, so no selection index is written back. The crop step
// is stored only when it is non-zero.
plist::Dict write(const std::vector<std::shared_ptr<UIPickerItem>>& selected)
{
    plist::Array elements;
    for (const auto& item : selected) {
        plist::Dict element{{itemURLKey, item->url()}};
        if (item->isVideo()) {
            element[itemIsVideoKey] = true;
            element[itemDurationKey] = item->duration();
        }
        if (item->cropping() != 0)
            element[itemCroppingKey] = item->cropping();
        elements.push_back(std::move(element));
    }
    Totals totals = totalsOf(selected);
    return {{dataKey, std::move(elements)},
            {durationKey, totals.duration},
            {countPhotoKey, totals.photos},
            {countVideoKey, totals.videos}};
}

bool recrop(const std::vector<std::shared_ptr<UIPickerItem>>& items, int index, int step)
{
    // Clearing the image matters because `getImageForIndex` reuses any cached thumbnail instead of
    // asking for a new one.
    if (index < 0 || index >= int(items.size()) || !items[size_t(index)])
        return false;
    items[size_t(index)]->stepCropping(step);
    items[size_t(index)]->setImage({});
    return true;
}
}
