#pragma once
#include <optional>
#include <string>

class Bundle;

// The language override of a bundle's localised strings (the main bundle's by default): once a language is
// attached, every lookup is answered from that language's "<code>.lproj" folder.
class BundleEx {
public:
    // Attaches the "<code>.lproj" folder of the bundle. A code whose folder the bundle lacks, or no code,
    // removes any override, so lookups return to the bundle's own language. Answers whether one is attached.
    static bool setLanguage(const std::optional<std::string>& code);
    static bool setLanguage(const std::optional<std::string>& code, Bundle& bundle);
};
