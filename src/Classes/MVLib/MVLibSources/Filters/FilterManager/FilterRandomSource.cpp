/*
 * Hands out uniform 32-bit draws from one Mersenne Twister engine behind a mutex, so one source
 * can be shared across threads; system() gives a single process-wide instance.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandomSource.h"

FilterRandomSource::FilterRandomSource()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    m_engine.seed(seed);
}

// The high half of the seed is XORed into the low half and the engine keeps the low 32 bits, so
// seed 0x100000002 seeds it with 3.
FilterRandomSource::FilterRandomSource(uint64_t seed) : m_engine(std::mt19937::result_type(seed ^ (seed >> 32))) {}

std::shared_ptr<FilterRandomSource> FilterRandomSource::system()
{
    static const auto source = std::make_shared<FilterRandomSource>();
    return source;
}

uint32_t FilterRandomSource::next()
{
    std::lock_guard lock(m_mutex);
    return uint32_t(m_engine());
}
