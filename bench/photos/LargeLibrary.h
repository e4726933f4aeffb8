#pragma once
#include <filesystem>

// A photo library as a long-used one looks, made quickly for the benchmarks: `count` assets (one in ten a live photo
// with its movie, one in two with a place), each with small files of its own, recorded in an index in the XML form
// earlier versions wrote, and each saying what the application made it from, as the application's saves say it. A
// run that cannot make it says why and exits.
void makeLargeLibrary(const std::filesystem::path& folder, int count);
