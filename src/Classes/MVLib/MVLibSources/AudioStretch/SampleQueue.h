#pragma once
#include <cstddef>
#include <vector>

// A first-in first-out run of float samples, read and written in contiguous blocks. Its storage grows to the
// largest amount ever held and is then reused, so a steady stream allocates nothing.
class SampleQueue {
public:
    size_t size() const { return m_tail - m_head; }
    const float* front() const { return m_data.data() + m_head; }

    // Room for count more samples at the back, to be filled by the caller; they count as queued at once.
    float* append(size_t count);
    void append(const float* samples, size_t count);
    void appendZeros(size_t count);

    // Drops count samples from the front (at most all of them).
    void discard(size_t count);

private:
    std::vector<float> m_data;
    size_t m_head = 0;
    size_t m_tail = 0;
};
