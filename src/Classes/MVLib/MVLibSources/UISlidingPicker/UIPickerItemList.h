#pragma once
#include "platform/foundation/PlistValue.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRange.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbRequests.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItem.h"

#include <filesystem>
#include <memory>
#include <vector>

// The dictionary form of a picker's items and selection ("Data" with one dictionary per item), and the totals
// of a selection. Both pickers read and write it the same way.
namespace pickeritems {

inline constexpr const char* dataKey = "Data";
inline constexpr const char* durationKey = "Duration";
inline constexpr const char* countPhotoKey = "CountPhoto";
inline constexpr const char* countVideoKey = "CountVideo";
inline constexpr const char* itemURLKey = "ItemURL";
inline constexpr const char* itemIsVideoKey = "ItemIsVideo";
inline constexpr const char* itemDurationKey = "ItemDuration";
inline constexpr const char* itemCroppingKey = "ItemCropping";
inline constexpr const char* itemSelectionIndexKey = "ItemSelectionIndex";

// Seconds a photo counts for in a selection's duration.
inline constexpr double photoSeconds = 4;

struct List {
    std::vector<std::shared_ptr<UIPickerItem>> items;
    std::vector<int> selection;   // item indexes in selection order
};

struct Totals {
    double duration = 0;
    unsigned photos = 0;
    unsigned videos = 0;
};

Totals totalsOf(const std::vector<std::shared_ptr<UIPickerItem>>& selected);

// The items of a dictionary list. An element without an item address empties the whole list, as does "Data"
// that is not an array; an address outside the application's own folders is refused with a log line and its
// element skipped. Elements that are not dictionaries are skipped.
List read(const plist::Dict& data, const std::vector<std::filesystem::path>& allowedFolders);
// The application's home and its bundle's resources: where item files may come from.
std::vector<std::filesystem::path> applicationFolders();

// The items of `old` that are not `kept` drop their thumbnails and their waiting requests (a request already
// sent stays out).
void forgetLeaving(const PickerRange& old, const PickerRange& kept,
                   const std::vector<std::shared_ptr<UIPickerItem>>& items, PickerThumbRequests& requests);

// The item at `index` one crop step up or down, its picture dropped so that it is asked for again; false when
// there is no item at the index.
bool recrop(const std::vector<std::shared_ptr<UIPickerItem>>& items, int index, int step);

// One dictionary per selected item, in selection order, with the totals.
plist::Dict write(const std::vector<std::shared_ptr<UIPickerItem>>& selected);

}
