#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/av/media/AudioBuffer.h"

namespace av::microphone {

// What the simulated phone's microphone hears: a pure function of the run loop's clock, so the capture
// session's audio output and a live photo's movie, made later, hear the same sound at the same moment.
// Mono 16-bit samples at the audio hardware's rate, numbered from the clock's zero: sample n is heard at
// n / rate seconds.

// The audio hardware's rate (the shared audio session's) at which the microphone delivers.
double sampleRate();

// A tone whose pitch glides between 220 and 660 Hz and back every two seconds, with a short click at the start
// of every second, so that any stretch of the sound can be told from the next and located in time.
std::shared_ptr<AudioBuffer> sound(int64_t firstSample, size_t frames, double rate);

// The number of the first sample at or after `seconds`.
int64_t sampleAt(double seconds, double rate);

}
