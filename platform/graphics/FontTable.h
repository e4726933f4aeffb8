#pragma once
#include <filesystem>
#include <string>

// The one table that maps the font names the screens use to free fonts installed from Debian packages (the
// application's own fonts are not available here). Unknown names fall back to DejaVu Sans, logged once.
namespace fonttable {

// Names for the platform's system fonts.
inline constexpr char kSystemFont[] = "System";
inline constexpr char kBoldSystemFont[] = "System-Bold";

// The font file that stands for `name`.
std::filesystem::path fontFileForName(const std::string& name);

// True when `name` is in the table (not a fallback).
bool isKnownFontName(const std::string& name);

}
