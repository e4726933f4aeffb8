/*
 * Holds the one installed CaptureHardware in an atomic pointer and maps microphone times to sample
 * numbers.
 */
#include "platform/av/capture/device/CaptureHardware.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/av/media/playback/AudioSession.h"
#include "platform/foundation/Log.h"

namespace av {

namespace {
// The release store in install and the acquire load in current let a reader see the installed
// object fully built.
constinit std::atomic<CaptureHardware*> s_hardware = nullptr;
}

CaptureHardware& CaptureHardware::current()
{
    CaptureHardware* hardware = s_hardware.load(std::memory_order_acquire);
    if (!hardware) {
        zlog::error("capture: no capture hardware is installed (link zav, which brings the simulated phones)");
        std::abort();
    }
    return *hardware;
}

void CaptureHardware::install(CaptureHardware& hardware) { s_hardware.store(&hardware, std::memory_order_release); }

double microphoneSampleRate() { return AudioSession::sharedInstance().sampleRate(); }

// The 1e-9 slack keeps rounding from skipping a sample: a product of 24000.00000000001 still gives
// 24000.
int64_t microphoneSampleAt(double seconds, double rate) { return int64_t(std::ceil(seconds * rate - 1e-9)); }

}
