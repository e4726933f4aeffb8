#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

// Uniform 32-bit random numbers for the random filter variants and the overlay choice. The process-wide source
// is seeded from the system's entropy; tests hand the catalogue and the presets a seeded one instead, so that a
// run can be reproduced.
class FilterRandomSource {
public:
    // Seeded from std::random_device.
    FilterRandomSource();
    explicit FilterRandomSource(uint64_t seed);
    virtual ~FilterRandomSource() = default;

    static std::shared_ptr<FilterRandomSource> system();

    virtual uint32_t next();

private:
    std::mutex m_mutex;   // the source is shared by every preset and the catalogue, on any thread
    std::mt19937 m_engine;
};
