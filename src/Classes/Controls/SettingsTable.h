#pragma once
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class UserDefaults;

// The user-defaults keys of Keys.h with their types, what the first launch writes and what readers take when
// a key is missing. Nothing is registered with the store: readers go through readBool/readInteger/readString,
// which apply the table.
namespace settings {

enum class Type {
    Bool,
    IntegerBool,   // a bool that the settings screen stores as the integer 0 or 1
    Integer,
    String,
    Array,
    Dictionary,
    Any,
};

// What the first launch writes under a key.
enum class FirstRun {
    None,
    Value,               // Entry::firstRunValue
    ManualControlBoxX,   // the manual-control boxes' starting position (firstManualControlBoxPosition)
    ManualControlBoxY,
};

struct Entry {
    const char* key;
    Type type;
    plist::Value absent = {};   // what a missing key reads as; null: the platform's neutral value
    FirstRun firstRun = FirstRun::None;
    plist::Value firstRunValue = {};
    bool belowOneReadsAsAbsent = false;   // a stored value below 1 (0, or a count that cannot be) reads as `absent`
    bool translatedKey = false;           // stored under the key's translation in the default string table
};

inline constexpr int64_t defaultPhotosLimit = 3000;

const std::vector<Entry>& table();
// The entry of a key of Keys.h, or nullptr for a key the table does not hold.
const Entry* entry(std::string_view key);

// The key the store holds the setting under: the translation in `strings` for a translated key, else the key
// itself.
std::string storageKey(std::string_view key, const Bundle& strings = Bundle::main());

// The stored value with the store's coercions, or the table's absent value when the key is missing.
// A key outside the table reads as the platform's neutral value when missing.
bool readBool(const UserDefaults& defaults, std::string_view key, const Bundle& strings = Bundle::main());
int64_t readInteger(const UserDefaults& defaults, std::string_view key, const Bundle& strings = Bundle::main());
std::string readString(const UserDefaults& defaults, std::string_view key, const Bundle& strings = Bundle::main());

}
