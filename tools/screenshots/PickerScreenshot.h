#pragma once
#include <filesystem>

// The full-screen picker over a grid of the store's photos, three of them selected, in a window of its own, saved
// as a PNG.
bool savePickerScreenshot(const std::filesystem::path& file);
