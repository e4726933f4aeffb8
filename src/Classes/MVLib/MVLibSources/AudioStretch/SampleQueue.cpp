/*
 * Keeps queued samples between m_head and m_tail of one vector, moving them to the front before
 * growing it.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/SampleQueue.h"

#include <algorithm>

float* SampleQueue::append(size_t count)
{
    if (m_tail + count > m_data.size()) {
        // Move what is queued to the front first; grow only when that is not enough.
        std::copy(m_data.begin() + long(m_head), m_data.begin() + long(m_tail), m_data.begin());
        m_tail -= m_head;
        m_head = 0;
        if (m_tail + count > m_data.size())
            m_data.resize(std::max(m_tail + count, m_data.size() * 2));
    }
    float* slot = m_data.data() + m_tail;
    m_tail += count;
    return slot;
}

void SampleQueue::append(const float* samples, size_t count) { std::copy(samples, samples + count, append(count)); }

void SampleQueue::appendZeros(size_t count) { std::fill_n(append(count), count, 0.0f); }

void SampleQueue::discard(size_t count)
{
    m_head += std::min(count, size());
    // An emptied queue restarts at 0, so later appends need no move.
    if (m_head == m_tail)
        m_head = m_tail = 0;
}
