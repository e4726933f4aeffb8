#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 (the standard alphabet, with padding), as property lists and MIME carry binary data.
namespace base64 {

std::string encode(std::span<const uint8_t> bytes);

// Whitespace is skipped; any other character outside the alphabet, or a wrong length, gives nullopt.
std::optional<std::vector<uint8_t>> decode(std::string_view text);

}
