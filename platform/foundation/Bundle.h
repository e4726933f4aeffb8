#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The application bundle: the resources folder ($ZENTRIX_RESOURCES, else the "resources" folder beside the
// executable or above it, as the build tree's) and its string tables ("<lang>.lproj/<table>.strings").
class Bundle {
public:
    static Bundle& main();

    explicit Bundle(std::filesystem::path resourcePath);

    const std::filesystem::path& resourcePath() const { return m_resourcePath; }
    // "name" + "." + type under the resources (or `subdirectory` of them); nullopt when absent.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                         const std::string& subdirectory = {}) const;

    // The string of `key` in `table` for the current language, the key itself when absent.
    std::string localizedString(const std::string& key, const std::string& table = "text") const;

    // The language whose tables are read: the override when one is set, else the system's ("en" by default,
    // from $LANG). An empty override returns to the system's language.
    std::string language() const;
    void setLanguageOverride(const std::string& language);

private:
    using Table = std::map<std::string, std::string>;
    // The "<language>.lproj" folder lookups use: the override's when it exists, else the system language's,
    // else English's; empty when the bundle has none of them.
    std::filesystem::path languageFolder() const;
    const Table& table(const std::filesystem::path& file) const;

    std::filesystem::path m_resourcePath;
    mutable std::mutex m_mutex;   // guards m_languageOverride and m_tables: strings are looked up from any thread
    std::string m_languageOverride;
    mutable std::map<std::filesystem::path, Table> m_tables;   // each table read once
};

// The string of the "text" table for the English text, the text itself when the table lacks it.
std::string localized(const std::string& englishText);
