#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dispatch {
class Timer;
}

namespace av {

class CaptureConnection;

// A capture session's sound: while it hears, what the microphone hears is handed to the audio-data outputs of
// the session's connections in buffers, timed on the run loop's clock as the frames are. Held by the session; its
// state is guarded by the session's mutex, under which the ...Locked calls are made.
class CaptureSessionAudio {
public:
    CaptureSessionAudio(std::mutex& mutex, const std::vector<std::shared_ptr<CaptureConnection>>& connections)
        : m_mutex(mutex), m_connections(connections)
    {
    }
    ~CaptureSessionAudio();

    bool isHearingLocked() const { return m_timer != nullptr; }
    // Starts hearing from now; the buffers are handed out while `owner` (the session) lives.
    void startLocked(std::weak_ptr<const void> owner);
    void stopLocked();

private:
    void tick();

    std::mutex& m_mutex;
    const std::vector<std::shared_ptr<CaptureConnection>>& m_connections;
    std::shared_ptr<dispatch::Timer> m_timer;
    double m_rate = 0;
    int64_t m_nextSample = 0;   // the first sample of the microphone not yet handed out
};

}
