#pragma once
#include <mutex>

// The application's music player. Only its volume is used (restored when the application resigns active);
// there is no audio output here, so the volume is kept and read back.
class MusicPlayerController {
public:
    static MusicPlayerController& applicationMusicPlayer();

    float volume() const;
    // Clamped to 0...1.
    void setVolume(float volume);

private:
    MusicPlayerController() = default;
    mutable std::mutex m_mutex;   // guards m_volume
    float m_volume = 0.5f;
};
