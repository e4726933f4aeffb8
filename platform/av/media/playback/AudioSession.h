#pragma once
#include <mutex>
#include <string>

namespace av {

// The process's audio settings. There is no audio device here: what is set is kept and read back, and the
// hardware figures are those of a typical device.
class AudioSession {
public:
    static constexpr const char* categoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* categorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* categoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* categoryRecord = "AVAudioSessionCategoryRecord";
    static constexpr const char* categoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

    static AudioSession& sharedInstance();

    std::string category() const;
    void setCategory(std::string category);
    bool isActive() const;
    void setActive(bool active);
    // The rate asked for; the hardware rate follows it while the session is active.
    double preferredSampleRate() const;
    void setPreferredSampleRate(double rate);
    // The hardware's current sample rate (44100 until a preferred rate is active).
    double sampleRate() const;
    float outputVolume() const;
    // A change (the volume buttons, or the system) posts systemVolumeDidChangeNotification after it is made,
    // on the changing thread, with the new volume under audioVolumeParameter.
    void setOutputVolume(float volume);
    static constexpr const char* systemVolumeDidChangeNotification =
        "AVSystemController_SystemVolumeDidChangeNotification";
    static constexpr const char* audioVolumeParameter = "AVSystemController_AudioVolumeNotificationParameter";

private:
    AudioSession() = default;
    mutable std::mutex m_mutex;   // guards everything below
    std::string m_category = categorySoloAmbient;
    bool m_active = false;
    double m_preferredSampleRate = 0;
    float m_outputVolume = 0.5f;
};

}
