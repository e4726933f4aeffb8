#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The application bundle: the resources folder ($ZENTRIX_RESOURCES, else the "resources" folder installed
// beside the executable, else the source tree's) and its string tables ("<lang>.lproj/<table>.strings").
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
    std::filesystem::path m_resourcePath;
    std::string m_languageOverride;
};

// The string of the "text" table for the English text, the text itself when the table lacks it.
std::string localized(const std::string& englishText);
