#pragma once
#include <cstdint>

// The media time of a frame (value / timescale seconds), as the platform's media times; a still picture is sent
// at the indefinite time.
struct LumioFrameTime {
    enum Flags : uint32_t { Valid = 1, HasBeenRounded = 2, PositiveInfinity = 4, NegativeInfinity = 8, Indefinite = 16 };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static LumioFrameTime make(int64_t value, int32_t timescale) { return {value, timescale, Valid, 0}; }
    static LumioFrameTime indefinite() { return {0, 0, Valid | Indefinite, 0}; }
    static LumioFrameTime invalid() { return {}; }

    bool isValid() const { return flags & Valid; }
    bool isIndefinite() const { return isValid() && (flags & Indefinite); }
    bool operator==(const LumioFrameTime&) const = default;
};
