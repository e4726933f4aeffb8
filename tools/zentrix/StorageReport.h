#pragma once
#include <string>

// Where the photo store and the photo library are and how many photos each holds, with a line per group of the
// store naming its photos.
std::string storageReport();
