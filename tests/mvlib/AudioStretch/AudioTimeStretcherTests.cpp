#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioSamples.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace audiotimestretchertests {

namespace {

constexpr double rate = 44100;

// Interleaved 16-bit tones; a frequency of 0 gives a silent channel. The tone sounds from `from` to `to`.
std::vector<short> tone(size_t frames, std::vector<double> hz, double amplitude = 10000, size_t from = 0,
                        size_t to = std::numeric_limits<size_t>::max())
{
    std::vector<short> s(frames * hz.size());
    for (size_t t = from; t < std::min(frames, to); ++t) {
        for (size_t c = 0; c < hz.size(); ++c) {
            if (hz[c] > 0)
                s[t * hz.size() + c] = short(amplitude * std::sin(2 * std::numbers::pi * hz[c] * double(t) / rate));
        }
    }
    return s;
}

constexpr short unwritten = -32768;   // no tone or silence of these tests reaches it

// Stretches in with calls of the given sizes (repeated, the last call taking what is left) and returns
// everything written, one call after the other; each call must write all it owes.
std::vector<short> stretch(const std::vector<short>& in, long channels, float ratio, std::vector<long> calls = {})
{
    if (calls.empty())
        calls = {long(in.size())};
    AudioTimeStretcher stretcher;
    stretcher.initialize();
    std::vector<short> out;
    size_t at = 0;
    for (size_t i = 0; at < in.size(); ++i) {
        const long count = std::min(calls[i % calls.size()], long(in.size() - at));
        std::vector<short> chunk(size_t(AudioTimeStretcher::owed(count, ratio)), unwritten);
        EXPECT_TRUE(stretcher.process(in.data() + at, count, channels, 44100, ratio, chunk.data()).ok());
        EXPECT_EQ(std::count(chunk.begin(), chunk.end(), unwritten), 0) << "call " << i;
        out.insert(out.end(), chunk.begin(), chunk.end());
        at += size_t(count);
    }
    return out;
}

std::vector<double> channel(const std::vector<short>& interleaved, size_t c, size_t channels, size_t from = 0)
{
    std::vector<double> s;
    for (size_t i = from * channels + c; i < interleaved.size(); i += channels)
        s.push_back(interleaved[i]);
    return s;
}

// Frequency from the first and last upward zero crossing, interpolated between samples.
double dominantFrequency(const std::vector<double>& s)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t t = 1; t < s.size(); ++t) {
        if (s[t - 1] < 0 && s[t] >= 0) {
            double at = double(t - 1) + s[t - 1] / (s[t - 1] - s[t]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

}

// The first call leads with silence, in whole frames, and then what it made: the synthesis's start-up delay, or
// what the call owes beyond what it made where that is more (a first call cut between hops), never a frame made
// again. Later calls of whole hops write what they made. Each answers what the synthesis made.
TEST(AudioTimeStretcher, FirstCallLeadsWithSilenceForAllItOwesThenWholeHopsComeOutAsOwed)
{
    struct Case {
        long channels;
        float ratio;
        long firstCount;
        long lead, firstProduced, laterProduced;   // interleaved samples
    };
    for (const auto& c : std::initializer_list<Case>{{1, 0.5f, 4096, 832, 1216, 2048},
                                                     {2, 0.5f, 4096, 1664, 384, 2048},
                                                     {1, 2.0f, 4096, 1664, 6528, 8192},
                                                     {1, 0.5f, 4196, 882, 1216, 2048},
                                                     {2, 2.0f, 4196, 3528, 4864, 8192}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.ratio << ", first " << c.firstCount);
        const auto in = tone(size_t(16384 / c.channels), std::vector<double>(size_t(c.channels), 440));
        AudioTimeStretcher stretcher;
        stretcher.initialize();
        std::vector<short> first(size_t(AudioTimeStretcher::owed(c.firstCount, c.ratio)), unwritten);
        std::vector<short> second(size_t(AudioTimeStretcher::owed(4096, c.ratio)), unwritten);
        Result<long> made = stretcher.process(in.data(), c.firstCount, c.channels, 44100, c.ratio, first.data());
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(*made, c.firstProduced);
        EXPECT_EQ(c.lead + c.firstProduced, long(first.size()));
        EXPECT_EQ(stretcher.latency() * c.channels, c.lead);
        EXPECT_EQ(stretcher.repeatedHops(), 0);
        EXPECT_TRUE(std::all_of(first.begin(), first.begin() + c.lead, [](short v) { return v == 0; }));
        EXPECT_TRUE(std::any_of(first.begin() + c.lead, first.begin() + c.lead + 64, [](short v) { return v != 0; }));
        EXPECT_EQ(std::count(first.begin(), first.end(), unwritten), 0);

        made = stretcher.process(in.data() + c.firstCount, 4096, c.channels, 44100, c.ratio, second.data());
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(*made, c.laterProduced);
        EXPECT_EQ(std::count(second.begin(), second.end(), unwritten), 0);
        EXPECT_EQ(stretcher.repeatedHops(), 0);
    }
}

TEST(AudioTimeStretcher, ALaterRatioOnlySetsHowManySamplesThatCallWrites)
{
    const auto in = tone(3 * 4096, {440});
    AudioTimeStretcher stretcher;
    stretcher.initialize();
    std::vector<short> out(4096);
    ASSERT_TRUE(stretcher.process(in.data(), 4096, 1, 44100, 0.5f, out.data()).ok());
    std::vector<short> quarter(1025, unwritten);
    Result<long> made = stretcher.process(in.data() + 4096, 4096, 1, 44100, 0.25f, quarter.data());
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, 2048);   // the vocoders still run at 0.5
    EXPECT_NE(quarter[1023], unwritten);
    EXPECT_EQ(quarter.back(), unwritten);   // and the call wrote its own 1024
}

TEST(AudioTimeStretcher, HowTheInputIsCutInWholeHopsChangesNothingInTheOutput)
{
    // Calls of whole hops of each channel, later ones larger than the first: the same output as one call. (A
    // stream of whole hops: the one call's lead is then the start-up delay as well.)
    const auto in = tone(234 * 128, {440, 1000});
    for (float ratio : {0.5f, 2.0f}) {
        const long hop = ratio < 1 ? 128 : 64;
        const auto whole = stretch(in, 2, ratio);
        const auto cut = stretch(in, 2, ratio, {2 * hop * 3, 2 * hop, 4096, 2 * hop * 50});
        ASSERT_GT(cut.size(), whole.size() - 2 * size_t(hop));
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin())) << ratio;
    }
}

TEST(AudioTimeStretcher, RefusesWhatItCannotStretch)
{
    struct Case {
        long channels;
        float ratio;
        std::string message;
    };
    for (const auto& c : std::initializer_list<Case>{{3, 1.0f, "audio stretcher: 3 channels; only 1 or 2 are handled"},
                                                     {0, 1.0f, "audio stretcher: 0 channels; only 1 or 2 are handled"},
                                                     {1, 0.0f, "Unable to initialize inpv_l."},
                                                     {2, -1.0f, "Unable to initialize inpv_l."},
                                                     {1, 1.0f / 256, "Unable to initialize inpv_l."}}) {
        auto previous = zlog::setSink([](zlog::Level, std::string_view) {});
        const std::vector<short> in(1024, 100);
        std::vector<short> out(4096, 7);
        AudioTimeStretcher stretcher;
        stretcher.initialize();
        Result<long> result = stretcher.process(in.data(), 1024, c.channels, 44100, c.ratio, out.data());
        zlog::setSink(previous);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](short v) { return v == 7; }));
    }
}

TEST(AudioTimeStretcher, SamplesSaturateInsteadOfWrapping)
{
    struct Case {
        float value;
        short sample;
    };
    for (const auto& c : std::initializer_list<Case>{{32768.0f, 32767},
                                                     {65535.0f, 32767},
                                                     {1e9f, 32767},
                                                     {32767.9f, 32767},
                                                     {-32768.0f, -32768},
                                                     {-32769.0f, -32768},
                                                     {-1e9f, -32768},
                                                     {1.9f, 1},
                                                     {-1.9f, -1},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        short buf[1] = {5};
        putfloat(buf, 1, 0, &c.value);
        EXPECT_EQ(buf[0], c.sample) << c.value;
    }

    std::vector<std::string> lines;
    auto previous = zlog::setSink([&](zlog::Level, std::string_view line) { lines.emplace_back(line); });
    short buf[2] = {11, 12};
    float value = 9;
    EXPECT_EQ(getfloat(buf, 2, 1, &value), 1);
    EXPECT_EQ(value, 12.0f);
    EXPECT_EQ(getfloat(buf, 2, 2, &value), -1);
    EXPECT_EQ(value, 0.0f);
    value = 40000;
    putfloat(buf, 2, 5, &value);
    zlog::setSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"e r 2", "e w 5 32767"}));
    EXPECT_EQ(buf[0], 11);
    EXPECT_EQ(buf[1], 12);
}

TEST(AudioTimeStretcher, KeepsThePitch)
{
    struct Case {
        float ratio;
        double hz;
    };
    for (const auto& c : std::initializer_list<Case>{{0.25f, 1000}, {0.5f, 440}, {2.0f, 1000}, {4.0f, 3000}}) {
        const auto out = stretch(tone(44100, {c.hz}), 1, c.ratio, {4096});
        const size_t settled = size_t(3000 * c.ratio) + 2048;
        EXPECT_NEAR(dominantFrequency(channel(out, 0, 1, settled)), c.hz, c.hz / 100) << c.ratio;
    }
}

TEST(AudioTimeStretcher, ToneLastsAsLongAsTheRatioSays)
{
    // 8192 samples of tone after 4096 of silence, in calls that do not fall on hops.
    const size_t length = 30000, onset = 4096, toneLength = 8192;
    const auto in = tone(length, {1000}, 10000, onset, onset + toneLength);
    for (float ratio : {0.25f, 0.5f, 2.0f, 4.0f}) {
        const long hop = long(128 * std::min(ratio, 1.0f));
        AudioTimeStretcher stretcher;
        stretcher.initialize();
        std::vector<short> out;
        long produced = 0;
        for (size_t at = 0; at < length; at += 1000) {
            const long count = long(std::min<size_t>(1000, length - at));
            std::vector<short> chunk(size_t(AudioTimeStretcher::owed(count, ratio)));
            Result<long> made = stretcher.process(in.data() + at, count, 1, 44100, ratio, chunk.data());
            ASSERT_TRUE(made.ok());
            produced += *made;
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        // What the stream yields, with its leading silence, is the ratio's share of the input: calls cut between
        // hops have at most one frame made again.
        EXPECT_LE(stretcher.repeatedHops(), 1) << ratio;
        EXPECT_NEAR(double(produced + stretcher.latency()), double(length) * ratio, 2 * hop) << ratio;

        // The tone's edges land where the ratio puts them, blurred by at most half the window in output time.
        auto loud = [](short v) { return std::abs(v) >= 5000; };
        const double first = double(std::find_if(out.begin(), out.end(), loud) - out.begin());
        const double last = double(out.rend() - std::find_if(out.rbegin(), out.rend(), loud));
        const double blur = 512 * std::max(ratio, 1.0f) + double(hop);
        EXPECT_NEAR(first, double(stretcher.latency()) + double(onset) * ratio, blur) << ratio;
        EXPECT_NEAR(last, double(stretcher.latency()) + double(onset + toneLength) * ratio, blur) << ratio;
    }
}

TEST(AudioTimeStretcher, SilenceStaysSilentAndChannelsStayApart)
{
    for (float ratio : {0.5f, 2.0f}) {
        const auto quiet = stretch(std::vector<short>(40000, 0), 2, ratio, {1002});
        EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](short v) { return v == 0; })) << ratio;

        // 1002 samples at 0.5 owe 501: an odd count, so every other call starts on a right-hand sample.
        for (size_t sounding : {0u, 1u}) {
            std::vector<double> hz = {0, 0};
            hz[sounding] = 440;
            const auto out = stretch(tone(20000, hz), 2, ratio, {1002});
            const auto loud = channel(out, sounding, 2), silent = channel(out, 1 - sounding, 2);
            EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](double v) { return v == 0; }));
            EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 5000);
        }
    }
}

// Every call writes all it owes (stretch() checks it) with no gap in the sound, where the ratio or the calls miss
// the hops.
TEST(AudioTimeStretcher, OutputIsContinuousAtRatiosOrCallsTheHopsCannotHit)
{
    // Effective ratios 38/128, 127/85 and 63/128 fall short of the asked ones; at 0.5 calls cut between hops leave
    // some calls owing more than whole hops give.
    struct Case {
        long channels;
        float ratio;
        std::vector<long> calls;
    };
    for (const auto& c : std::initializer_list<Case>{{1, 0.3f, {1024}},
                                                     {1, 1.5f, {1024}},
                                                     {1, 0.4995f, {4096}},
                                                     {2, 0.4995f, {2048}},
                                                     {1, 0.5f, {1023, 1024}},
                                                     {2, 0.5f, {1001, 1024}}}) {
        const size_t frames = 5 * size_t(rate);
        const auto out =
            stretch(tone(frames, std::vector<double>(size_t(c.channels), 440)), c.channels, c.ratio, c.calls);
        AudioTimeStretcher probe;
        probe.initialize();
        std::vector<short> scratch(size_t(AudioTimeStretcher::owed(c.calls[0], c.ratio)));
        ASSERT_TRUE(probe
                        .process(std::vector<short>(size_t(c.calls[0])).data(), c.calls[0], c.channels, 44100, c.ratio,
                                 scratch.data())
                        .ok());
        const size_t latency = size_t(probe.latency());
        for (size_t ch = 0; ch < size_t(c.channels); ++ch) {
            const auto s = channel(out, ch, size_t(c.channels), latency + 1);
            // A 440 Hz tone of amplitude 10000 moves hundreds per sample: two zeros in a row are a gap.
            size_t gaps = 0;
            for (size_t t = 1; t < s.size(); ++t)
                gaps += s[t - 1] == 0 && s[t] == 0;
            EXPECT_EQ(gaps, 0u) << c.channels << " channels at " << c.ratio;
        }
    }
}

}
