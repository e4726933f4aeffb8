#pragma once
#include <filesystem>

// The More screen with a promotion and two of the maker's applications, in a window of its own, saved as a PNG.
bool saveMoreScreenshot(const std::filesystem::path& file);
