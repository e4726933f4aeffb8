/*
 * Maps a device's machine identifier to a model name through a fixed table. Each row lists
 * identifiers and says whether they must equal the input or only begin it. The function scans
 * every row and keeps the last match, and it returns none when no row matches.
 */
#include "src/Classes/SettingsView/SettingsModelName.h"

#include <vector>

std::optional<std::string> settingsModelName(const std::string& machineIdentifier)
{
    // With `prefix` set, a row matches any identifier that begins with one of its strings. For
    // example "iPhone3,3" begins with "iPhone3" and gives "iPhone 4".
    struct Test {
        const char* name;
        std::vector<const char*> identifiers;
        bool prefix;
    };
    // Built once, on the first call. Row order matters because a later match overwrites an earlier
    // one.
    static const std::vector<Test> tests = {
        {"iPhone 1G", {"iPhone1,1"}, false},
        {"iPhone 3G", {"iPhone1,2"}, false},
        {"iPhone 3GS", {"iPhone2,1"}, false},
        {"iPhone 4", {"iPhone3", "iPhone3,1"}, true},
        {"iPod Touch 1G", {"iPod1,1"}, false},
        {"iPod Touch 2G", {"iPod2,1"}, false},
        {"iPod Touch 3G", {"iPod3,1"}, false},
        {"iPod Touch 4G", {"iPod4,1"}, false},
        {"iPod Touch 5G", {"iPod5,1"}, false},
        {"iPhone 4S", {"iPhone4,1"}, true},
        {"iPhone 5", {"iPhone5,1", "iPhone5,2"}, true},
        {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}, true},
        {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}, true},
        {"iPhone 6 Plus", {"iPhone7,1"}, true},
        {"iPhone 6", {"iPhone7,2"}, true},
        {"iPhone 6s", {"iPhone8,1"}, false},
        {"iPhone 6s Plus", {"iPhone8,2"}, false},
        {"iPhone SE", {"iPhone8,4"}, false},
        {"iPhone 7", {"iPhone9,1", "iPhone9,3"}, false},
        {"iPhone 7 Plus", {"iPhone9,2", "iPhone9,4"}, false},
        {"iPhone 8", {"iPhone10,1", "iPhone10,4"}, false},
        {"iPhone 8 Plus", {"iPhone10,2", "iPhone10,5"}, false},
        {"iPhone X", {"iPhone10,3", "iPhone10,6"}, false},
        {"iPhone XS", {"iPhone11,2"}, false},
        {"iPhone XS MAX", {"iPhone11,4"}, false},
        {"iPhone XS MAX China", {"iPhone11,6"}, false},
        {"iPhone XR", {"iPhone11,8"}, false},
        {"iPad Mini", {"iPad2,5", "iPad2,6", "iPad2,7"}, true},
        {"iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, true},
        {"iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}, true},
        {"iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}, true},
        {"iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}, true},
        {"iPad Air 2", {"iPad5,3", "iPad5,4"}, true},
        {"iPad Mini 2", {"iPad4,4", "iPad4,5", "iPad4,6"}, true},
        {"iPad Mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}, true},
        {"Simulator", {"i386", "x86_64"}, true},
    };
    // Every test runs and a later match wins ("iPhone3,1" is named by its prefix row again).
    std::optional<std::string> name;
    // No early exit: the loop keeps running after a match, so a later row can replace the name
    // already found.
    for (const Test& test : tests)
        for (const char* identifier : test.identifiers)
            if (test.prefix ? machineIdentifier.rfind(identifier, 0) == 0 : machineIdentifier == identifier)
                name = test.name;
    // An empty identifier, or one that no row covers such as "iPhone12,1", gives none.
    return name;
}
