#pragma once
#include <string>

// Where the photo store and the photo library are and how many photos each holds, two lines of text.
std::string storageReport();
