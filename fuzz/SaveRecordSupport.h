#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"

// What the harnesses of a save's record (PhotoLibraryRecord.h) share: recording one variant keeps the entry read for
// every other variant, and reads back as recorded; a record that cannot be written keeps its entries as they were.
namespace fuzzsupport {

template<typename HandedAs, typename Handed>
void checkRecording(const std::vector<std::string>& variants, HandedAs handedAs, Handed handed)
{
    std::map<std::string, std::optional<std::string>> before;
    for (const std::string& variant : variants)
        before[variant] = handedAs(variant);
    const std::string recorded = variants.front(), asset = "5A1E0C0D-0000-4000-8000-000000000001/L0/001";
    const bool written = bool(handed(recorded, asset));
    for (const std::string& variant : variants) {
        const std::optional<std::string> expected = written && variant == recorded ? asset : before[variant];
        FUZZ_CHECK(handedAs(variant) == expected,
                   "the record's entry for \"" + variant + "\" differs after " + (written ? "a" : "a failed")
                       + " record of \"" + recorded + "\"");
    }
}

}
