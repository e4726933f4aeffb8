/*
 * Turns a machine identifier into a readable model name using a fixed map built on the first call;
 * an identifier missing from the map is returned unchanged.
 */
#include "src/Classes/Device/DeviceModelNames.h"

#include <map>

std::string deviceModelName(const std::string& machineIdentifier)
{
    // Several identifiers share one name; the three "iPhone3,x" identifiers all map to "iPhone4".
    // A key listed twice in this initializer would keep only its first name.
    static const std::map<std::string, std::string> names = {
        {"i386", "Simulator"},     {"iPhone1,1", "iPhone1G"}, {"iPhone1,2", "iPhone3G"}, {"iPhone2,1", "iPhone3GS"},
        {"iPhone3,1", "iPhone4"},  {"iPhone3,2", "iPhone4"},  {"iPhone3,3", "iPhone4"},  {"iPhone4,1", "iPhone4S"},
        {"iPhone4,3", "iPhone4S"}, {"iPhone5,1", "iPhone5"},  {"iPhone5,2", "iPhone5"},  {"iPhone5,3", "iPhone5c"},
        {"iPhone5,4", "iPhone5c"}, {"iPhone6,1", "iPhone5s"}, {"iPhone6,2", "iPhone5s"}, {"iPhone7,1", "iPhone6Plus"},
        {"iPhone7,2", "iPhone6"},  {"iPod1,1", "iPod1stGen"}, {"iPod2,1", "iPod2ndGen"}, {"iPod3,1", "iPod3rdGen"},
        {"iPod4,1", "iPod4thGen"}, {"iPod5,1", "iPod5thGen"}, {"iPad1,1", "iPadWiFi"},   {"iPad1,2", "iPad3G"},
        {"iPad2,1", "iPad2"},      {"iPad2,2", "iPad2"},      {"iPad2,3", "iPad2"},      {"iPad2,4", "iPadMini"},
        {"iPad3,1", "iPad3"},      {"iPad3,2", "iPad3"},      {"iPad3,3", "iPad3"},      {"iPad3,4", "iPad4"},
        {"iPad3,5", "iPad4"},      {"iPad3,6", "iPad4"},      {"iPad4,1", "iPadAir"},    {"iPad4,2", "iPadAir"},
        {"iPad4,3", "iPadAir"},    {"iPad4,4", "iPadMini2"},  {"iPad4,5", "iPadMini2"},  {"iPad4,6", "iPadMini2"},
        {"iPad5,3", "iPadAir2"},   {"iPad5,4", "iPadAir2"},   {"iPad4,7", "iPadMini3"},  {"iPad4,8", "iPadMini3"},
        {"iPad4,9", "iPadMini3"},
    };
    auto found = names.find(machineIdentifier);
    // E.g. "iPhone7,2" gives "iPhone6", while "iPhone9,1", which is absent here, comes back as
    // "iPhone9,1".
    return found == names.end() ? machineIdentifier : found->second;
}
