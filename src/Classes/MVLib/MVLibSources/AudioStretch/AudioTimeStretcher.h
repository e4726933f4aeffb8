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

    // Takes count interleaved samples of in and writes exactly owed(count, ratio) samples to out; answers how many
    // samples (all channels together) the synthesis made in this call, which may differ from what it wrote. The
    // written samples, call after call, are one continuous stream: the stretched input led by the synthesis's
    // start-up delay of silence. The first call leads with as much silence as it owes beyond what it made, at
    // least that delay. Where a later call owes more than has been made (a call cut between hops, or a ratio the
    // hops cannot hit exactly, which runs a little slower), each channel's last frame is made once more, which
    // lengthens the sound by a hop where a gap of silence would click. The first call fixes channels, srate and
    // the ratio the vocoders run at; a later call's ratio sets only how many samples it writes. An error, with out
    // untouched, when the channel count is not 1 or 2, a vocoder cannot be set up (ratio not above 0 or below
    // 1/128) or the count is negative or owes more than an int counts.
    Result<long> process(const short* in, long count, long channels, long srate, float ratio, short* out);

    // The samples a call of count samples at ratio writes: (int)(count × ratio), in single precision.
    static long owed(long count, float ratio);

    // Sets a fresh stretcher up before its first call, so that the vocoders run at the stream's own ratio rather
    // than at whatever ratio the first call's counts give; the calls then set only how many samples each writes.
    // The same errors as process.
    Result<void> prepare(long channels, long srate, float ratio);

    // Output samples per channel of silence that lead the stream; 0 before the first call.
    long latency() const { return m_latency; }
    // Frames made again to cover a shortfall, per channel, since the stream began.
    long repeatedHops() const { return m_repeatedHops; }

private:
    struct Channel {
        std::unique_ptr<phasevocoder> inpv;    // analysis
        std::unique_ptr<phasevocoder> outpv;   // synthesis
        std::vector<float> frame;              // the last analysis frame
        std::vector<float> out;                // one frame's output
    };

    Result<void> setUp(long channels, long srate, float ratio);
    long runHops();
    // Synthesises each channel's last frame into the output queue; answers the samples made.
    long synthesise();
    // The first call's leading silence, before what it made.
    void lead(long expected, long produced);
    // Makes up a shortfall of the output queue; answers the samples made for it.
    long cover(long expected);

    static constexpr long frame_len = 1024;
    static constexpr int wintype = pvoc_window_hamming;
    static constexpr int overlap = 4;   // window as long as the frame
    static constexpr int scaletype = pvoc_scale_time;

    bool m_ready = false;
    bool m_firstCall = true;
    long m_channels = 0;
    long m_decim = 0;    // analysis hop
    long m_interp = 0;   // synthesis hop
    long m_latency = 0;
    long m_hops = 0;   // analysed since the stream began
    long m_repeatedHops = 0;
    std::array<Channel, 2> m_channel;
    SampleQueue m_input;        // interleaved input not yet analysed (less than a hop after a call)
    SampleQueue m_output;       // interleaved output not yet written
    std::vector<float> m_hop;   // one hop of input, one channel after the other
};
