#pragma once
#include <string>

// One frame of a Turbo thumbnail grid: its picture file, its time in the movie and whether it is marked.
struct ZTThumbInfo {
    std::string thumbPath;
    double thumbTimeInSeconds = 0;
    bool selected = false;
};
