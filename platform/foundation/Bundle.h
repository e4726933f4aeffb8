#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class UserDefaults;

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

    // The language whose tables are read, and the first preferred language the screens compare: the override when
    // one is set, else the first of the application's preferred languages, else the system's ("en" by default, from
    // $LANG). An empty override returns to the preferred or the system's language.
    std::string language() const;
    void setLanguageOverride(const std::string& language);

    // The user defaults' key of the application's preferred languages (codes, the first preferred most).
    static constexpr char preferredLanguagesKey[] = "AppleLanguages";
    // Read once as the application starts, as the system does: a language chosen inside the application (stored
    // under preferredLanguagesKey) is its language from its next start on, whatever the environment's. A store
    // without a usable code leaves the system's language. Codes that are no language tag are refused.
    void readPreferredLanguages(const UserDefaults& defaults);
    std::vector<std::string> preferredLanguages() const;

private:
    using Table = std::map<std::string, std::string>;
    // The "<language>.lproj" folder lookups use: the override's when it exists, else that of the first preferred
    // language the bundle has, else the system language's, else English's; empty when the bundle has none of them.
    std::filesystem::path languageFolder() const;
    const Table& table(const std::filesystem::path& file) const;

    std::filesystem::path m_resourcePath;
    mutable std::mutex m_mutex;   // guards the languages and m_tables: strings are looked up from any thread
    std::string m_languageOverride;
    std::vector<std::string> m_preferredLanguages;
    mutable std::map<std::filesystem::path, Table> m_tables;   // each table read once
};

// The string of the "text" table for the English text, the text itself when the table lacks it.
std::string localized(const std::string& englishText);
