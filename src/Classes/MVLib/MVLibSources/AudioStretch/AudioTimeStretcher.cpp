/*
 * Stretches interleaved audio through an analysis and a synthesis vocoder per channel, between an
 * input queue and an output queue. process turns the call's samples into floats on m_input;
 * runHops analyses each whole hop and synthesises it onto m_output; the first call's lead puts
 * silence in front; cover makes up any shortfall; then exactly the owed samples leave m_output.
 * setUp runs once per stream, from prepare or the first process, and fixes the channels and hops.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioSamples.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

void AudioTimeStretcher::initialize() { *this = AudioTimeStretcher(); }

Result<void> AudioTimeStretcher::setUp(long channels, long srate, float ratio)
{
    if (channels != 1 && channels != 2) {
        std::string message = zlog::concat("audio stretcher: ", channels, " channels; only 1 or 2 are handled");
        zlog::error(message);
        return makeError(std::move(message));
    }
    // A vocoder failure resets both channels, so no half-built set survives; m_ready stays false
    // and the next call tries again.
    auto fail = [this](const char* message) -> Result<void> {
        zlog::error(message);
        for (Channel& channel : m_channel)
            channel = Channel();
        return makeError(message);
    };
    auto makeVocoder = [&]() {
        auto vocoder = std::make_unique<phasevocoder>();
        bool ok = vocoder->init(srate, frame_len, pvoc_overlapfac(overlap), ratio, pvoc_scaletype(scaletype),
                                pvoc_windowtype(wintype), pvoc_mode_streaming);
        return ok ? std::move(vocoder) : nullptr;
    };
    static constexpr const char* analysisFailures[] = {"Unable to initialize inpv_l.", "Unable to initialize inpv_r."};
    static constexpr const char* synthesisFailures[] = {"Unable to initialize outpv_l.",
                                                        "Unable to initialize outpv_r."};
    for (long c = 0; c < channels; ++c) {
        if (!(m_channel[c].inpv = makeVocoder()))
            return fail(analysisFailures[c]);
    }
    for (long c = 0; c < channels; ++c) {
        if (!(m_channel[c].outpv = makeVocoder()))
            return fail(synthesisFailures[c]);
    }

    m_channels = channels;
    m_decim = m_channel[0].inpv->anal_overlap();
    m_interp = m_channel[0].outpv->syn_interp();
    if (m_channel[0].outpv->tscale() != ratio)
        zlog::info("audio stretcher: ratio ", ratio, " runs at ", m_interp, "/", m_decim,
                   "; a frame is made again now and then to keep up");
    // m_hop holds one hop per channel side by side for stereo_split; a frame holds frame_len + 2
    // floats, the bins 0 … frame_len/2 at two floats each.
    m_hop.resize(size_t(m_decim * channels));
    for (long c = 0; c < channels; ++c) {
        m_channel[c].frame.resize(size_t(frame_len + 2));
        m_channel[c].out.resize(size_t(m_interp));
    }
    m_ready = true;
    return {};
}

Result<void> AudioTimeStretcher::prepare(long channels, long srate, float ratio)
{
    if (m_ready)
        return makeError("audio stretcher: already set up for its stream");
    return setUp(channels, srate, ratio);
}

// 999 samples at 0.5 give 499, truncated; a negative ratio clamps to 0.
long AudioTimeStretcher::owed(long count, float ratio) { return std::max(0L, long(int(float(count) * ratio))); }

Result<long> AudioTimeStretcher::process(const short* in, long count, long channels, long srate, float ratio,
                                         short* out)
{
    if (count < 0)
        return makeError(zlog::concat("audio stretcher: negative sample count ", count));
    // Checked before owed() casts to int, so the cast cannot overflow; NaN or infinite ratios fail
    // here as well.
    if (!std::isfinite(ratio) || double(count) * ratio >= double(std::numeric_limits<int>::max()))
        return makeError(
            zlog::concat("audio stretcher: ", count, " samples at ", ratio, " are more than a call takes"));
    const long expected = owed(count, ratio);
    if (!m_ready) {
        if (auto setup = setUp(channels, srate, ratio); !setup)
            return setup.error();
    }

    floatsFromSamples(in, count, m_input.append(size_t(count)));
    long produced = runHops();
    if (m_firstCall) {
        lead(expected, produced);
        m_firstCall = false;
    }
    produced += cover(expected);
    // cover has left at least expected samples queued, so this reads only what is there.
    samplesFromFloats(m_output.front(), expected, out);
    m_output.discard(size_t(expected));
    return produced;
}

void AudioTimeStretcher::lead(long expected, long produced)
{
    // Whole frames of silence, so that the channels keep their places; at least the synthesis's own delay, so that
    // later calls of whole hops find what they owe made.
    const long owedBeyond = (expected - produced + m_channels - 1) / m_channels;
    // Example, stereo: expected 1500 and produced 1024 give owedBeyond (476 + 1) / 2 = 238 frames;
    // the latency is that or the synthesis delay, whichever is larger.
    m_latency = std::max(m_channel[0].outpv->syn_delay(), owedBeyond);
    const size_t silence = size_t(m_latency * m_channels);
    if (produced == 0) {
        m_output.appendZeros(silence);
        return;
    }
    // What this call made is queued already: the silence goes before it. It made something only past the delay,
    // so it owes at least the silence and what it made covers the rest.
    std::vector<float> made(m_output.front(), m_output.front() + m_output.size());
    m_output.discard(made.size());
    m_output.appendZeros(silence);
    m_output.append(made.data(), made.size());
}

long AudioTimeStretcher::cover(long expected)
{
    long made = 0;
    while (long(m_output.size()) < expected) {
        // A pass repeats the last analysed frame, counted in m_repeatedHops; with nothing made it
        // pads silence rounded up to whole frames and adds those frames to m_latency.
        const long more = m_hops > 0 ? synthesise() : 0;
        m_repeatedHops += m_hops > 0;
        made += more;
        if (more == 0) {
            // Nothing analysed yet, or the synthesis still filling its delay: silence is what the stream holds.
            const long frames = (expected - long(m_output.size()) + m_channels - 1) / m_channels;
            m_output.appendZeros(size_t(frames * m_channels));
            m_latency += frames;
        }
    }
    return made;
}

long AudioTimeStretcher::runHops()
{
    // Input is taken a whole hop of all channels at a time, e.g. 512 samples for a 256-sample hop
    // in stereo.
    const size_t hopSamples = size_t(m_decim * m_channels);
    long produced = 0;
    while (m_input.size() >= hopSamples) {
        const float* input[2] = {m_input.front(), nullptr};
        if (m_channels == 2) {
            stereo_split(m_input.front(), m_hop.data(), m_hop.data() + m_decim, long(hopSamples));
            input[0] = m_hop.data();
            input[1] = m_hop.data() + m_decim;
        }
        for (long c = 0; c < m_channels; ++c)
            m_channel[c].inpv->generate_frame(input[c], m_channel[c].frame.data(), m_decim, pvoc_frame_amp_freq);
        ++m_hops;
        produced += synthesise();
        // Discarded only after analysis: for mono, input[0] points into m_input itself.
        m_input.discard(hopSamples);
    }
    return produced;
}

long AudioTimeStretcher::synthesise()
{
    long made = 0;
    for (long c = 0; c < m_channels; ++c) {
        Channel& channel = m_channel[c];
        // Both channels' synthesis runs the same hops, so the last channel's count stands for
        // each; stereo output is interleaved into 2 × made samples.
        made = channel.outpv->process_frame(channel.frame.data(), channel.out.data(), pvoc_frame_amp_freq);
    }
    if (m_channels == 2)
        stereo_interl(m_channel[0].out.data(), m_channel[1].out.data(), m_output.append(size_t(2 * made)), made);
    else
        m_output.append(m_channel[0].out.data(), size_t(made));
    return made * m_channels;
}
