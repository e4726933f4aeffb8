#pragma once
#include <cstddef>
#include <string>

// How the message that ends a sharing action counts the photos it could not read (a file damaged or gone), which
// trying again cannot bring: never left out in silence, never answered with "try again".
namespace unreadablephotos {

// "1 of 5 photos could not be read."; empty when every photo was read.
std::string sentence(size_t unreadable, size_t photos);

// `message` with that sentence on a line of its own after it; `message` alone when every photo was read.
std::string appended(const std::string& message, size_t unreadable, size_t photos);

}
