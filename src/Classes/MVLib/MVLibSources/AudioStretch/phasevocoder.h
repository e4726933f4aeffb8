#pragma once
#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderClock.h"

#include <vector>

// Overlap setting: the analysis window is 4, 2, 1 or 1/2 times the FFT length (any other value: 1 time).
enum pvoc_overlapfac : int { pvoc_overlap_4n = 0, pvoc_overlap_2n = 1, pvoc_overlap_n = 2, pvoc_overlap_half_n = 3 };
// What the scale factor changes: time, pitch (any other value: neither).
enum pvoc_scaletype : int { pvoc_scale_time = 0, pvoc_scale_pitch = 1, pvoc_scale_none = 2 };
// Window shape (any other value, such as 1: Hamming).
enum pvoc_windowtype : int { pvoc_window_hamming = 1, pvoc_window_hann = 2, pvoc_window_kaiser = 3 };
// Only streaming is supported.
enum pvocmode : int { pvoc_mode_streaming = 2 };
// What each bin of a frame holds: amplitude and frequency in Hz, amplitude and phase (any other value: the
// complex value).
enum pvoc_frametype : int { pvoc_frame_amp_freq = 0, pvoc_frame_amp_phase = 1, pvoc_frame_complex = 2 };

// A streaming phase vocoder for one channel: used either for analysis (a hop of input becomes one frame of
// N/2 + 1 bins) or for synthesis (a frame becomes output samples by inverse transform and overlap-add).
class phasevocoder {
public:
    phasevocoder() = default;
    virtual ~phasevocoder() = default;

    // False for a scale not above 0, an FFT length below 1 or above 32768, a mode other than streaming, a
    // scale too small to give a synthesis hop, or exhausted memory.
    bool init(long srate, long fftlen, pvoc_overlapfac overlap, float scale, pvoc_scaletype scaletype,
              pvoc_windowtype wintype, pvocmode mode);

    // Takes nsamps new samples (a full hop; fewer are padded with zeros), writes N + 2 values to frame, returns D.
    long generate_frame(const float* in, float* frame, long nsamps, pvoc_frametype type);

    // Takes one frame, writes the output samples it completed and returns their number (0 during start-up).
    long process_frame(const float* frame, float* out, pvoc_frametype type);

    long anal_overlap() const { return m_anal_hop; }
    long winlen() const { return m_anal_win_len; }
    long syn_interp() const { return m_pitch == 1.0f ? m_syn_hop : m_anal_hop; }
    // Output samples the synthesis holds back once it runs steadily: the delay a stream's output needs.
    long syn_delay() const { return m_clock.start_delay(); }
    long fft_len() const { return m_fft_len; }
    float tscale() const { return m_tscale; }
    long samples_out() const { return m_samples_out; }

    // The analysis window, centre at index winlen() / 2.
    const std::vector<float>& anal_window() const { return m_anal_window; }

private:
    bool setUp(long srate, long fftlen, pvoc_overlapfac overlap, float scale, pvoc_scaletype scaletype,
               pvoc_windowtype wintype, pvocmode mode);
    void buildWindowShape(float* centre, int half, int even, int len) const;
    void advanceClock();

    std::vector<float> m_input_buf;    // circular: input sample t at t mod its length
    std::vector<float> m_output_buf;   // circular overlap-add of output sample t at t mod its length
    std::vector<float> m_anal_frame;
    std::vector<float> m_syn_frame;
    std::vector<float> m_anal_window;   // M + Meven values, centre at M/2
    std::vector<float> m_syn_window;    // L + Leven values, centre at L/2
    std::vector<float> m_old_in_phase;
    std::vector<float> m_old_out_phase;   // accumulated in Hz × samples, kept within one turn
    long m_next_in = 0;
    long m_next_out = 0;
    int m_fft_len = 0;        // N
    int m_anal_win_len = 0;   // M
    int m_syn_win_len = 0;    // L
    int m_anal_hop = 0;       // D
    int m_syn_hop = 0;        // I
    int m_win_code = 0;
    int m_bin_hz = 0;   // F
    bool m_use_kaiser = false;
    bool m_use_hann = false;
    long m_samples_out = 0;
    float m_kaiser_beta = 6.8f;
    float m_r_over_2pi = 0;
    float m_two_pi_over_r = 0;
    float m_out_turn = 0;   // R / I: the accumulated synthesis phase of one whole turn
    float m_srate_f = 0;    // R
    float m_pitch = 1.0f;   // P
    float m_inv_pitch = 1.0f;
    float m_tscale = 1.0f;   // T
    int m_syn_fft_len = 0;   // NO
    int m_out_hop = 0;       // IO
    int m_anal_even = 0;
    int m_syn_even = 0;
    long m_srate = 0;
    int m_mode = 0;
    PhaseVocoderClock m_clock;
};
