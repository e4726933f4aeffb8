#pragma once
#include <optional>

// The time keeping of a phase vocoder: where the next analysis and synthesis frames are centred, how many new
// input samples the next frame takes and how many output samples the last frame completed. A stream has no
// fixed end; it ends only where a caller locates it after a short hop of input.
class PhaseVocoderClock {
public:
    struct Setup {
        long anal_hop;    // D
        long syn_hop;     // I
        long out_hop;     // IO: output time advance per frame
        long anal_half;   // M/2
        long syn_half;    // L/2
        float tscale;     // T
        float pitch;      // P
    };

    PhaseVocoderClock() = default;
    explicit PhaseVocoderClock(const Setup& setup);

    // A frame given nsamps new samples takes no more than that.
    void take_input(long nsamps);

    // After a short hop past the start, the input ends where that hop's samples stop.
    void locate_end();

    // Moves both times on by one frame. True when no output is complete yet: the output buffer beyond the next
    // frame's reach then holds only samples from before the start, which the caller clears.
    bool advance();

    long in_time() const { return m_in_time; }
    long out_time() const { return m_out_time; }
    long in_needed() const { return m_in_needed; }
    int out_pending() const { return m_out_pending; }
    std::optional<long> end_pos() const { return m_end_pos; }

    // Output samples the synthesis owes but has not yet handed out once it runs steadily (pitch factor 1).
    long start_delay() const { return m_start_delay; }

private:
    Setup m_setup{};
    long m_in_time = 0;     // nI: input time of the next frame's centre
    long m_out_time = 0;    // nO: output time of the next frame's centre
    long m_in_needed = 0;   // Dd
    long m_out_avail = 0;   // IOi
    int m_out_pending = 0;
    long m_start_delay = 0;
    std::optional<long> m_end_pos;
};
