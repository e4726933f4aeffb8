#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class UserDefaults;

// What the Settings screen lists: its sections and rows for a device, the texts at the rows' right-hand side,
// the rear camera's resolutions and the two sizes it shows.
namespace settingsrows {

// A row is known by its untranslated title; `detail` is what it shows at its right when it has no control
// (none: the row has a title only).
struct Row {
    std::string titleKey;
    std::optional<std::string> detail;
    bool operator==(const Row&) const = default;
};

struct Section {
    std::string header;   // shown as is
    std::vector<Row> rows;
};

struct Device {
    int deviceClass = 0;
    std::optional<std::string> modelName;
    bool rearCameraAvailable = true;
};

// The four settings sections and the Support section, for the device and the stored values.
std::vector<Section> settingsSections(const Device& device, const UserDefaults& defaults);

inline constexpr char otherAppsHeader[] = "More Apps";

struct RearOptions {
    std::vector<std::string> options;
    std::optional<int> defaultIndex;   // written while the user has not chosen a resolution
};
// The rear camera's resolutions for the model name, without "48MP".
RearOptions rearCameraOptions(const std::optional<std::string>& modelName, bool rearCameraAvailable);
// Of those, the ones the back camera shoots: `photoFor` answers the photo (width, height) the camera takes when
// asked for the width an option names (capturerules::photoWidthForRearOption). The options at the end
// that would take the same photo as the option before them are not offered (a tablet's 8 MP camera offers no
// "12MP"); a default past them becomes the last offered. Only from the end: each option keeps its index, which is
// the stored setting.
RearOptions offeredRearOptions(RearOptions options,
                               const std::function<std::pair<int32_t, int32_t>(int32_t width)>& photoFor);
// The option a stored "RESOLUTIONSCALE" shows: its own, or, for a value past the offered ones (a size the camera
// lacks, 48 MP stored on a device without it), the last, whose photo the camera takes for it.
int64_t shownRearOption(int64_t stored, size_t optionCount);
inline constexpr char proRawOption[] = "48MP";
inline constexpr int proRawResolutionIndex = 4;

std::string frontCameraText(int deviceClass, const std::optional<std::string>& modelName);

// The lists the picker offers: the stored values and, for delays and modes, what the picker shows translated.
const std::vector<std::string>& delayOptions();
const std::vector<std::string>& pictureLimitOptions();
const std::vector<std::string>& shootingModeNames();   // index = the stored shooting mode

std::string delayText(const UserDefaults& defaults);
std::string pictureLimitText(const UserDefaults& defaults);
// Untranslated; an unknown mode is "Continuous".
std::string shootingModeName(int64_t mode);

// Sizes in megabytes of 10^6 bytes, the remainder dropped; what cannot be read counts 0. Read as every file beneath
// the home is, following no link: a link put in the store counts for nothing of what it points to, which is not the
// application's to list. The walk of the folder asks `stopped` as it goes, and gives 0 once it answers true.
uint64_t folderSizeMB(const std::filesystem::path& folder, const std::function<bool()>& stopped = {});
uint64_t turboFilesSizeMB(const std::filesystem::path& folder);
// What a size row shows: none while the size is being counted the first time.
std::string sizeText(std::optional<uint64_t> megabytes);

// Whether a row's control takes changes in the stored shooting mode.
bool controlEnabled(const std::string& titleKey, int64_t shootingMode);

}
