/*
 * Finds the application's resources folder and reads its localized string tables. Bundle::main
 * builds one shared bundle on first use, from the path defaultResourcePath finds. localizedString
 * asks languageFolder for a folder, which tries language(), then the preferred languages, then the
 * system's, then English. It then reads that folder's table through table(), which caches it. One
 * mutex guards the language state and the table cache, so lookups may run from any thread while
 * readPreferredLanguages or setLanguageOverride change the language.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringsFile.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// A table of a whole application's texts in one language is some tens of kilobytes.
constexpr uint64_t largestStringsFileBytes = uint64_t(4) << 20;

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

fs::path defaultResourcePath()
{
    if (const char* resources = std::getenv("ZENTRIX_RESOURCES"); resources && *resources)
        return resources;
    // An installed program has its resources beside it; one in a build tree finds the build's bundle in a
    // folder above it.
    std::error_code error;
    // A failed read sets `error`, which stops the loop before its first step, so "resources"
    // relative to the working directory is used. For /build/bin/app the walk tries
    // /build/bin/resources, then /build/resources, then /resources.
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    for (fs::path folder = executable.parent_path(); !error && !folder.empty(); folder = folder.parent_path()) {
        if (isFolder(folder / "resources"))
            return folder / "resources";
        // The root's parent_path is the root itself, so without this check the loop would never
        // end at "/".
        if (folder == folder.root_path())
            break;
    }
    return "resources";
}

// "de_DE.UTF-8" is "de"; "C", "POSIX" and nothing are English.
std::string systemLanguage()
{
    const char* lang = std::getenv("LANG");
    std::string code = lang ? lang : "";
    // The code is cut at the first "_", "." or "@": "de_DE.UTF-8" gives "de" and "sr@latin" gives
    // "sr"; with none of them, npos keeps the whole string.
    code = code.substr(0, code.find_first_of("_.@"));
    return code.empty() || code == "C" || code == "POSIX" ? "en" : code;
}

// A code names a folder of the bundle: letters, digits, "-" and "_" only ("fr", "zh-Hans", "pt_BR"), so that a
// stored value can name nothing outside it.
bool isLanguageTag(const std::string& code)
{
    // Leaving out "/" and "." means neither a path nor ".." passes as a code.
    return !code.empty() && code.size() <= 35 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

}

Bundle& Bundle::main()
{
    static Bundle bundle(defaultResourcePath());
    return bundle;
}

Bundle::Bundle(fs::path resourcePath) : m_resourcePath(std::move(resourcePath)) {}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                const std::string& subdirectory) const
{
    std::string fileName = type.empty() ? name : name + "." + type;
    fs::path folder = subdirectory.empty() ? m_resourcePath : m_resourcePath / subdirectory;
    std::error_code error;
    // The copy directly in the folder comes before the language folder's: "icon" with type "png"
    // tries folder/icon.png, then folder/fr.lproj/icon.png.
    for (const fs::path& candidate : {folder / fileName, folder / (language() + ".lproj") / fileName}) {
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::string Bundle::language() const
{
    std::lock_guard lock(m_mutex);
    if (!m_languageOverride.empty())
        return m_languageOverride;
    return m_preferredLanguages.empty() ? systemLanguage() : m_preferredLanguages.front();
}

void Bundle::readPreferredLanguages(const UserDefaults& defaults)
{
    std::vector<std::string> codes;
    // A non-string or malformed entry is skipped. When none is left, the list is stored empty and
    // language() falls back to the system's language.
    for (const plist::Value& entry : defaults.arrayForKey(preferredLanguagesKey)) {
        const std::string* code = entry.stringPtr();
        if (code && isLanguageTag(*code))
            codes.push_back(*code);
        else
            zlog::warning("bundle: a preferred language that is no language code is passed over");
    }
    if (!codes.empty())
        zlog::info("bundle: the application's language is ", codes.front(), ", as its settings chose");
    // The lock is held only for the store, not while the defaults are read or the log written.
    std::lock_guard lock(m_mutex);
    m_preferredLanguages = std::move(codes);
}

std::vector<std::string> Bundle::preferredLanguages() const
{
    std::lock_guard lock(m_mutex);
    return m_preferredLanguages;
}

void Bundle::setLanguageOverride(const std::string& language)
{
    std::lock_guard lock(m_mutex);
    m_languageOverride = language;
}

fs::path Bundle::languageFolder() const
{
    std::vector<std::string> codes{language()};
    for (const std::string& preferred : preferredLanguages())
        codes.push_back(preferred);
    codes.push_back(systemLanguage());
    codes.push_back("en");
    for (const std::string& code : codes) {
        fs::path folder = m_resourcePath / (code + ".lproj");
        if (isFolder(folder))
            return folder;
    }
    return {};
}

const Bundle::Table& Bundle::table(const fs::path& file) const
{
    std::lock_guard lock(m_mutex);
    auto cached = m_tables.find(file);
    if (cached != m_tables.end())
        return cached->second;
    // The entry is made before reading, so a missing or unparsable file is cached as an empty
    // table and not tried again. The reference returned stays valid because map nodes never move
    // and the shown code never erases one.
    Table& table = m_tables[file];
    std::error_code error;
    if (!fs::exists(file, error))
        return table;
    // A read error takes the same path as a parse error: logged, with the table left empty.
    auto bytes = files::readFile(file, largestStringsFileBytes);
    auto parsed = bytes ? stringsfile::parse(*bytes) : Result<Table>(bytes.error());
    if (parsed)
        table = std::move(*parsed);
    else
        zlog::error("bundle: ", file.string(), ": ", parsed.error().message, "; its texts fall back to their keys");
    return table;
}

std::string Bundle::localizedString(const std::string& key, const std::string& tableName) const
{
    fs::path folder = languageFolder();
    if (folder.empty())
        return key;
    // With "fr" chosen and the default table name, this reads fr.lproj/text.strings.
    const Table& strings = table(folder / (tableName + ".strings"));
    auto it = strings.find(key);
    return it != strings.end() ? it->second : key;
}

std::string localized(const std::string& englishText) { return Bundle::main().localizedString(englishText); }
