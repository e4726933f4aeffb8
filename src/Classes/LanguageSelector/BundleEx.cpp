/*
 * Sets or clears a bundle's language override, depending on whether a folder for the code exists.
 */
#include "src/Classes/LanguageSelector/BundleEx.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>

bool BundleEx::setLanguage(const std::optional<std::string>& code) { return setLanguage(code, Bundle::main()); }

bool BundleEx::setLanguage(const std::optional<std::string>& code, Bundle& bundle)
{
    // A filesystem error makes is_directory false, so an unreadable path clears the override.
    std::error_code ignored;
    const bool hasFolder =
        code && !code->empty() && std::filesystem::is_directory(bundle.resourcePath() / (*code + ".lproj"), ignored);
    if (hasFolder) {
        bundle.setLanguageOverride(*code);
        return true;
    }
    bundle.setLanguageOverride({});
    return false;
}
