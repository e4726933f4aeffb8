#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/av/media/codec/AudioBuffer.h"

namespace av::microphone {

// What the simulated phone's microphone hears: a pure function of the run loop's clock, so the capture
// session's audio output and a live photo's movie, made later, hear the same sound at the same moment.
// Mono 16-bit samples, sample n heard at n / rate seconds: a tone whose pitch glides between 220 and 660 Hz and
// back every two seconds, with a short click at the start of every second, so that any stretch of the sound can
// be told from the next and located in time.
std::shared_ptr<AudioBuffer> sound(int64_t firstSample, size_t frames, double rate);

}
