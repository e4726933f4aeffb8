#include "src/Classes/LanguageSelector/BundleEx.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>

bool BundleEx::setLanguage(const std::optional<std::string>& code)
{
    return setLanguage(code, Bundle::main());
}

bool BundleEx::setLanguage(const std::optional<std::string>& code, Bundle& bundle)
{
    std::optional<std::filesystem::path> folder;
    if (code && !code->empty()) folder = bundle.pathForResource(*code, "lproj");
    std::error_code ignored;
    if (folder && std::filesystem::is_directory(*folder, ignored)) {
        bundle.setLanguageOverride(*code);
        return true;
    }
    bundle.setLanguageOverride({});
    return false;
}
