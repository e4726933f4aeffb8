#pragma once
#include "platform/foundation/Result.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/SampleQueue.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/phasevocoder.h"

#include <array>
#include <memory>
#include <vector>

// Changes the duration of a stream of interleaved 16-bit audio by a ratio (output over input) without changing
// its pitch, one buffer per call. Each channel (one or two) runs through an analysis and a synthesis phase
// vocoder whose hops differ by the ratio. One stretcher serves one stream, called in order from one thread.
class AudioTimeStretcher {
public:
    // Makes the stretcher fresh for a new stream; the next process call sets it up.
    void initialize();

    // What one call did, in samples of all channels together.
    struct Stretched {
        long written = 0;    // samples put at the front of out; the caller uses these and only these
        long produced = 0;   // samples the synthesis made in this call
    };

    // Takes count interleaved samples of in and writes at most (int)(count × ratio) samples to out. The
    // written samples, call after call, are one continuous stream: the stretched input delayed by a fixed
    // start-up latency of silence, whatever way the input is cut into calls. A call writes less than it owes
    // when the synthesis is behind (a ratio the hops cannot hit exactly runs a little slower than asked); it
    // never fills the gap with silence. The first call fixes channels, srate and the ratio the vocoders run
    // at; a later call's ratio sets only how many samples it may write. An error, with out untouched, when the
    // channel count is not 1 or 2 or a vocoder cannot be set up (ratio not above 0 or below 1/128).
    Result<Stretched> process(const short* in, long count, long channels, long srate, float ratio, short* out);

    // Sets a fresh stretcher up before its first call, so that the vocoders run at the stream's own ratio rather
    // than at whatever ratio the first call's counts give; the calls then set only how many samples each writes.
    // The same errors as process.
    Result<void> prepare(long channels, long srate, float ratio);

    // Output samples per channel of silence that lead the stream; 0 before the first call.
    long latency() const { return m_latency; }

private:
    struct Channel {
        std::unique_ptr<phasevocoder> inpv;    // analysis
        std::unique_ptr<phasevocoder> outpv;   // synthesis
        std::vector<float> out;                // one frame's output
    };

    Result<void> setUp(long channels, long srate, float ratio);
    long runHops();
    long writeOutput(short* out, int expected);

    static constexpr long frame_len = 1024;
    static constexpr int wintype = pvoc_window_hamming;
    static constexpr int overlap = 4;   // window as long as the frame
    static constexpr int scaletype = pvoc_scale_time;

    bool m_ready = false;
    long m_channels = 0;
    long m_decim = 0;    // analysis hop
    long m_interp = 0;   // synthesis hop
    long m_latency = 0;
    std::array<Channel, 2> m_channel;
    SampleQueue m_input;          // interleaved input not yet analysed (less than a hop after a call)
    SampleQueue m_output;         // interleaved output not yet written, the leading silence first
    std::vector<float> m_hop;     // one hop of input, one channel after the other
    std::vector<float> m_frame;   // one analysis frame
};
