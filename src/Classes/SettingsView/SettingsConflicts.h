#pragma once
#include <string>
#include <vector>

class UserDefaults;

// The capture modes that exclude each other (Turbo, Portrait Depth, Live Photos, RAW, Date/Time, Create
// Folders, the front camera as default), the questions switching one on asks, and what accepting stores.
namespace settingsconflicts {

enum class Change { TurboOn, PortraitOn, LiveOn, RawOn, DateTimeOn, FrontCameraDefault };

namespace tag {
inline constexpr int turboWithFolders = 812812812;
inline constexpr int turboWithPortrait = 81281284;
inline constexpr int turboWithLive = 81281288;
inline constexpr int turboWithRaw = 812812810;
inline constexpr int turboWithFrontCamera = 81281285;
inline constexpr int portrait = 81281283;
inline constexpr int live = 81281287;
inline constexpr int raw = 81281289;
inline constexpr int frontCamera = 81281286;
inline constexpr int dateTime = 812812811;
}

struct Question {
    int tag;
    std::string title;   // shown as is
    std::string message;
};

// The questions the change asks with the stored values, in order; none: the change may be stored at once.
std::vector<Question> questions(Change change, const UserDefaults& defaults);

// Stores what OK on the question `tag` decides (not synchronised). Answers whether the resolution must then
// come down from 48 MP, which needs RAW.
bool accept(int tag, UserDefaults& defaults);

bool isOn(const UserDefaults& defaults, const char* key);

}
