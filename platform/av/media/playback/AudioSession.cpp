/*
 * Keeps the process-wide audio settings in one instance made on first use. Every accessor takes
 * the same mutex, so the settings can be read and set from any thread. The reported sample rate
 * follows the preferred rate only while the session is active. Changing the volume posts a
 * notification once the lock is released.
 */
#include "platform/av/media/playback/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"

namespace av {

namespace {
constexpr double hardwareSampleRate = 44100;
}

AudioSession& AudioSession::sharedInstance()
{
    // A function-local static, built on the first call; the language makes that first construction
    // thread-safe.
    static AudioSession session;
    return session;
}

std::string AudioSession::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

void AudioSession::setCategory(std::string category)
{
    std::lock_guard lock(m_mutex);
    m_category = std::move(category);
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void AudioSession::setActive(bool active)
{
    std::lock_guard lock(m_mutex);
    m_active = active;
}

double AudioSession::preferredSampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_preferredSampleRate;
}

void AudioSession::setPreferredSampleRate(double rate)
{
    std::lock_guard lock(m_mutex);
    m_preferredSampleRate = rate;
}

double AudioSession::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    // For example, a preferred 48000 gives 48000 while active. It gives 44100 while inactive, and
    // 44100 while active with no positive preferred rate.
    return m_active && m_preferredSampleRate > 0 ? m_preferredSampleRate : hardwareSampleRate;
}

float AudioSession::outputVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_outputVolume;
}

void AudioSession::setOutputVolume(float volume)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_outputVolume == volume)
            return;
        m_outputVolume = volume;
    }
    NotificationCenter::defaultCenter().post(systemVolumeDidChangeNotification, this,
                                             plist::Dict{{audioVolumeParameter, plist::Value(double(volume))}});
}

}
