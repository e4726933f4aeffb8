/*
 * Maps the font names the screens use to DejaVu files. find looks a name up in a fixed table, and
 * fontFileForName builds the path from it. When the name is unknown, or its file is not installed,
 * fontFileForName falls back to DejaVu Sans. Each fallback is logged once per name, under a mutex.
 */
#include "platform/graphics/FontTable.h"

#include <mutex>
#include <set>

#include "platform/foundation/Log.h"

namespace fonttable {

namespace {

const std::filesystem::path kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const char kFallbackFile[] = "DejaVuSans.ttf";

struct Entry {
    const char* name;
    const char* file;   // in the DejaVu folder
};

// Condensed bold faces stand for the condensed bold display fonts; DejaVu Sans for Helvetica and the system.
const Entry kEntries[] = {
    {"TradeGothicLTCom-BdCn20", "DejaVuSansCondensed-Bold.ttf"},   // fonts-dejavu-extra
    {"TradeGothicLTCom-Cn18", "DejaVuSansCondensed.ttf"},          // fonts-dejavu-extra
    {"BebasNeue", "DejaVuSansCondensed-Bold.ttf"},
    {"HelveticaNeue", "DejaVuSans.ttf"},
    {"HelveticaNeue-Bold", "DejaVuSans-Bold.ttf"},
    {kSystemFont, "DejaVuSans.ttf"},
    {kBoldSystemFont, "DejaVuSans-Bold.ttf"},
};

const Entry* find(const std::string& name)
{
    // A linear search in which the first entry with the name wins.
    for (const Entry& entry : kEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

void logFallbackOnce(const std::string& name, const std::string& why)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    // The set is keyed by name alone, so a name is logged only for the first reason it falls back.
    if (logged.insert(name).second)
        zlog::warning("font \"", name, "\" ", why, "; using ", kFallbackFile);
}

}

bool isKnownFontName(const std::string& name) { return find(name) != nullptr; }

std::filesystem::path fontFileForName(const std::string& name)
{
    const Entry* entry = find(name);
    if (!entry) {
        logFallbackOnce(name, "is not in the font table");
        return kDejaVuFolder / kFallbackFile;
    }
    std::filesystem::path file = kDejaVuFolder / entry->file;
    // Existence is checked on every call, so a file installed later is picked up.
    if (!std::filesystem::exists(file)) {
        logFallbackOnce(name, "has no installed file " + file.string());
        return kDejaVuFolder / kFallbackFile;
    }
    return file;
}

}
