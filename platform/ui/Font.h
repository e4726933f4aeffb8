#pragma once
#include <string>

// A font by name and point size, as the screens ask for it ("HelveticaNeue-Bold" 16). The drawing layer maps
// each name to a font file that is installed here; the system fonts have the names below.
namespace ui {

struct Font {
    std::string name;
    double pointSize = 17;

    bool operator==(const Font&) const = default;

    static constexpr const char* systemFontName = "System";
    static constexpr const char* boldSystemFontName = "System-Bold";

    static Font named(std::string name, double size) { return {std::move(name), size}; }
    static Font system(double size) { return {systemFontName, size}; }
    static Font boldSystem(double size) { return {boldSystemFontName, size}; }
    Font withSize(double size) const { return {name, size}; }
};

}
