#pragma once
#include <filesystem>
#include <fstream>

// A resources folder whose English table keeps "Grid" as it is and whose German one translates it.
inline std::filesystem::path makeGermanGridBundle(const std::filesystem::path& home)
{
    const auto resources = home / "resources";
    std::filesystem::create_directories(resources / "en.lproj");
    std::filesystem::create_directories(resources / "de.lproj");
    std::ofstream(resources / "en.lproj" / "text.strings") << "\"Grid\" = \"Grid\";\n";
    std::ofstream(resources / "de.lproj" / "text.strings") << "\"Grid\" = \"Gitter\";\n";
    return resources;
}
