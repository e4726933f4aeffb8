#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// How many bytes the JPEG stream at the start of `bytes` takes, through its end-of-image marker: what follows
// (another picture, or anything appended) is not part of it. Nullopt when the bytes do not start with a JPEG
// stream that ends.
std::optional<size_t> jpegStreamLength(std::span<const uint8_t> bytes);
