#pragma once
#include <cstdint>
#include <span>

// The catalogue's fixed content: the groups in order and every entry in the order the manager adds them. The
// table keeps its two quirks as data: fid 114003 names two entries ("B&W" and "Backlit"), and "Discolored" is
// listed twice, in "Classics" and in "Bleach Bypass".
struct FilterCatalogueEntry {
    const char* group;
    const char* title;
    const char* className;
    int32_t fid;
};

std::span<const char* const> filterCatalogueGroups();
std::span<const FilterCatalogueEntry> filterCatalogueEntries();
