#include "platform/av/simulation/SimulatedMicrophone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace av::microphone {

namespace {

constexpr double centreHz = 440;
constexpr double glideHz = 220;     // the pitch swings this far either side of the centre
constexpr double glidePeriod = 2;   // seconds for one swing up and down
constexpr double toneLevel = 0.3;   // of full scale, leaving room for the click
constexpr double clickSeconds = 0.02;
constexpr double clickHz = 2000;
constexpr double clickLevel = 0.4;

// The tone's phase in cycles at time t: the integral of centre + glide·sin(2πt/period), its whole cycles
// dropped so that a clock hours past its zero keeps the precision of the first second.
double tonePhase(double t)
{
    const double wholeSeconds = std::floor(t);
    const double fraction = t - wholeSeconds;
    const double centre = std::fmod(centreHz * wholeSeconds, 1.0) + centreHz * fraction;
    const double glide =
        glideHz * glidePeriod / (2 * std::numbers::pi) * (1 - std::cos(2 * std::numbers::pi * t / glidePeriod));
    return centre + glide;
}

}

std::shared_ptr<AudioBuffer> sound(int64_t firstSample, size_t frames, double rate)
{
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->sampleRate = rate;
    buffer->channels = 1;
    buffer->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const int64_t n = firstSample + int64_t(i);
        const double t = double(n) / rate;
        double value = toneLevel * std::sin(2 * std::numbers::pi * tonePhase(t));
        const double intoSecond = t - std::floor(t);
        if (intoSecond < clickSeconds)
            value +=
                clickLevel * (1 - intoSecond / clickSeconds) * std::sin(2 * std::numbers::pi * clickHz * intoSecond);
        buffer->samples[i] = int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
    }
    return buffer;
}

}
