#pragma once
#include <cstdint>
#include <new>
#include <string>

#include "platform/foundation/Result.h"

// What a decoder will build from a picture's header. The largest sensor the camera catalogue knows takes
// 8064 x 6048 (48.8 MP); twice that, rounded up, leaves room for panoramas and larger cameras yet keeps a
// decoded bitmap under 400 MB, while a header of a few hundred bytes can claim 65500 x 65500 (17 GB).
namespace decodelimits {

inline constexpr int64_t kMaxPixels = 100'000'000;

inline Result<void> checkPictureSize(const char* format, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return makeError(std::string(format) + " picture without pixels");
    if (width > kMaxPixels / height)
        return makeError(std::string(format) + " picture of " + std::to_string(width) + " x " + std::to_string(height)
                         + " pixels is larger than the " + std::to_string(kMaxPixels / 1'000'000)
                         + " megapixels decoded");
    return {};
}

// Runs a decoder so that running out of memory is an error like any other bad input, never an exception.
template<typename T, typename Decode>
Result<T> catchingAllocationFailure(Decode decode)
{
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        return makeError("not enough memory to decode the picture");
    }
}

}
