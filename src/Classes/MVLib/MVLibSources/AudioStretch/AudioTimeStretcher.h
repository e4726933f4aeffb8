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

    // Takes count interleaved samples of in and writes exactly (int)(count × ratio) samples to out. The
    // output is the stretched stream delayed by a fixed start-up latency of silence; samples come out in order
    // however the input is cut into calls. Returns the samples the synthesis produced in this call (all
    // channels), which can differ from the number written. The first call fixes channels, srate and the ratio
    // the vocoders run at; a later call's ratio sets only how many samples it writes. An error, with out
    // untouched, when the channel count is not 1 or 2 or a vocoder cannot be set up (ratio not above 0 or
    // below 1/128).
    Result<long> process(const short* in, long count, long channels, long srate, float ratio, short* out);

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
    void writeOutput(short* out, int expected);

    static constexpr long frame_len = 1024;
    static constexpr int wintype = pvoc_window_hamming;
    static constexpr int overlap = 4;   // window as long as the frame
    static constexpr int scaletype = pvoc_scale_time;

    bool m_ready = false;
    long m_channels = 0;
    long m_decim = 0;                   // analysis hop
    long m_interp = 0;                  // synthesis hop
    long m_latency = 0;
    bool m_reportedShortfall = false;
    std::array<Channel, 2> m_channel;
    SampleQueue m_input;                // interleaved input not yet analysed (less than a hop after a call)
    SampleQueue m_output;               // interleaved output not yet written, the leading silence first
    std::vector<float> m_hop;           // one hop of input, one channel after the other
    std::vector<float> m_frame;         // one analysis frame
};
