#pragma once

// The application's music player. Only its volume is used, which is the device's output volume: setting it
// changes what the audio session reports as its output volume (there is no audio output here).
class MusicPlayerController {
public:
    static MusicPlayerController& applicationMusicPlayer();

    float volume() const;
    // Clamped to 0...1.
    void setVolume(float volume);

private:
    MusicPlayerController() = default;
};
