/*
 * Maps a machine identifier string to a device class number using two tables. The first lists
 * classes, each with one or more identifiers, and is searched first. The second is a plain list in
 * which position gives the class, starting at 36. Matching is exact, and an identifier found in
 * neither table gives 0.
 */
#include "src/Classes/Device/DeviceClass.h"

#include <utility>
#include <vector>

namespace {

// One class and every identifier that maps to it.
struct ClassEntry {
    int deviceClass;
    std::vector<const char*> identifiers;
};

// Compared in this order; the first match wins.
const std::vector<ClassEntry>& classTable()
{
    // Built once, on the first call. Classes are listed out of numeric order (12 before 11, 7
    // after 11); a lookup returns the first entry holding the identifier, whatever its number.
    static const std::vector<ClassEntry> table = {
        {1, {"iPhone1,2"}},
        {2, {"iPhone2,1"}},
        {3, {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
        {4, {"iPhone4,1"}},
        {5, {"iPhone5,1", "iPhone5,2"}},
        {6, {"iPhone6,1", "iPhone6,2"}},
        {8, {"iPhone7,2"}},
        {9, {"iPhone7,1"}},
        {10, {"iPhone8,1"}},
        {12, {"iPhone8,4"}},
        {11, {"iPhone8,2"}},
        {7, {"iPhone5,3", "iPhone5,4"}},
        {13, {"iPod1,1"}},
        {14, {"iPod2,1", "iPod2,2"}},
        {15, {"iPod3,1"}},
        {16, {"iPod4,1"}},
        {17, {"iPod5,1"}},
        {18, {"iPod7,1"}},
        {19, {"iPad1,1"}},
        {20, {"iPad2,1"}},
        {22, {"iPad2,5", "iPad2,6", "iPad2,7", "iPad4,4", "iPad4,5"}},
        {21, {"iPad3,1"}},
        {23, {"iPad3,5", "iPad3,6"}},
        {25, {"iPad4,1", "iPad4,2"}},
        {24, {"iPad5,3", "iPad5,4"}},
        {26, {"iPad6,3", "iPad6,4"}},
        {28, {"iPhone9,1", "iPhone9,3"}},
        {29, {"iPhone9,2", "iPhone9,4"}},
        {30, {"iPhone10,1", "iPhone10,4"}},
        {31, {"iPhone10,2", "iPhone10,5"}},
        {32, {"iPhone10,3", "iPhone10,6"}},
        {33, {"iPhone11,2"}},
        {34, {"iPhone11,4", "iPhone11,6"}},
        {35, {"iPhone11,8"}},
    };
    return table;
}

// From class 36 on, one identifier a class, in this order.
const std::vector<const char*>& numberedFrom36()
{
    // Index i is class 36 + i. The 23 identifiers cover classes 36 through 58, so inserting one in
    // the middle renumbers every class after it.
    static const std::vector<const char*> identifiers = {
        "iPhone12,1", "iPhone12,3", "iPhone12,5", "iPhone13,1", "iPhone13,2", "iPhone13,3", "iPhone13,4", "iPhone14,4",
        "iPhone14,5", "iPhone14,2", "iPhone14,3", "iPhone14,7", "iPhone14,8", "iPhone15,2", "iPhone15,3", "iPhone15,4",
        "iPhone15,5", "iPhone16,1", "iPhone16,2", "iPhone17,3", "iPhone17,4", "iPhone17,1", "iPhone17,2",
    };
    return identifiers;
}

}

int deviceClassForMachine(const std::string& machineIdentifier)
{
    // Linear scan; comparing a std::string with a const char* compares the characters.
    for (const ClassEntry& entry : classTable())
        for (const char* identifier : entry.identifiers)
            if (machineIdentifier == identifier)
                return entry.deviceClass;
    const std::vector<const char*>& numbered = numberedFrom36();
    for (size_t i = 0; i < numbered.size(); ++i)
        if (machineIdentifier == numbered[i])
            return int(36 + i);
    // Identifiers in neither table, such as "i386" or "iPhone1,1", give 0. No identifier gives 27.
    return 0;
}
