#include "platform/services/MusicPlayerController.h"

#include <algorithm>
#include <cmath>

MusicPlayerController& MusicPlayerController::applicationMusicPlayer()
{
    static MusicPlayerController player;
    return player;
}

float MusicPlayerController::volume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

void MusicPlayerController::setVolume(float volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = std::isnan(volume) ? m_volume : std::clamp(volume, 0.0f, 1.0f);
}
