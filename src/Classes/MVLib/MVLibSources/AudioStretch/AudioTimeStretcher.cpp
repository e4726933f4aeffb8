#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioSamples.h"

#include <algorithm>

void AudioTimeStretcher::initialize() { *this = AudioTimeStretcher(); }

Result<void> AudioTimeStretcher::setUp(long channels, long srate, float ratio)
{
    if (channels != 1 && channels != 2) {
        std::string message = zlog::concat("audio stretcher: ", channels, " channels; only 1 or 2 are handled");
        zlog::error(message);
        return makeError(std::move(message));
    }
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
                   "; calls write a little less than they owe");
    // The synthesis's own delay, and one hop more so that calls cut between hops never run short.
    m_latency = m_channel[0].outpv->syn_delay() + m_interp;
    m_output.appendZeros(size_t(m_latency * channels));
    m_hop.resize(size_t(m_decim * channels));
    m_frame.resize(size_t(frame_len + 2));
    for (long c = 0; c < channels; ++c)
        m_channel[c].out.resize(size_t(m_interp));
    m_ready = true;
    return {};
}

Result<void> AudioTimeStretcher::prepare(long channels, long srate, float ratio)
{
    if (m_ready)
        return makeError("audio stretcher: already set up for its stream");
    return setUp(channels, srate, ratio);
}

Result<AudioTimeStretcher::Stretched> AudioTimeStretcher::process(const short* in, long count, long channels,
                                                                  long srate, float ratio, short* out)
{
    if (count < 0)
        return makeError(zlog::concat("audio stretcher: negative sample count ", count));
    const int expected = std::max(0, int(float(count) * ratio));
    if (!m_ready) {
        if (auto setup = setUp(channels, srate, ratio); !setup)
            return setup.error();
    }

    floatsFromSamples(in, count, m_input.append(size_t(count)));
    const long produced = runHops();
    return Stretched{writeOutput(out, expected), produced};
}

long AudioTimeStretcher::runHops()
{
    const size_t hopSamples = size_t(m_decim * m_channels);
    long produced = 0;
    while (m_input.size() >= hopSamples) {
        const float* input[2] = {m_input.front(), nullptr};
        if (m_channels == 2) {
            stereo_split(m_input.front(), m_hop.data(), m_hop.data() + m_decim, long(hopSamples));
            input[0] = m_hop.data();
            input[1] = m_hop.data() + m_decim;
        }
        long made = 0;
        for (long c = 0; c < m_channels; ++c) {
            Channel& channel = m_channel[c];
            channel.inpv->generate_frame(input[c], m_frame.data(), m_decim, pvoc_frame_amp_freq);
            made = channel.outpv->process_frame(m_frame.data(), channel.out.data(), pvoc_frame_amp_freq);
        }
        if (m_channels == 2)
            stereo_interl(m_channel[0].out.data(), m_channel[1].out.data(), m_output.append(size_t(2 * made)), made);
        else
            m_output.append(m_channel[0].out.data(), size_t(made));
        produced += made * m_channels;
        m_input.discard(hopSamples);
    }
    return produced;
}

long AudioTimeStretcher::writeOutput(short* out, int expected)
{
    // Silence to make up a shortfall would be a gap in the middle of the sound: the caller gets fewer samples.
    const size_t written = std::min(size_t(expected), m_output.size());
    samplesFromFloats(m_output.front(), long(written), out);
    m_output.discard(written);
    return long(written);
}
