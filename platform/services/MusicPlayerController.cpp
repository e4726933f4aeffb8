/*
 * Maps the player's volume onto the shared audio session's output volume.
 */
#include "platform/services/MusicPlayerController.h"

#include "platform/av/media/playback/AudioSession.h"

#include <algorithm>
#include <cmath>

MusicPlayerController& MusicPlayerController::applicationMusicPlayer()
{
    static MusicPlayerController player;
    return player;
}

float MusicPlayerController::volume() const { return av::AudioSession::sharedInstance().outputVolume(); }

void MusicPlayerController::setVolume(float volume)
{
    // NaN would pass through std::clamp unchanged, so it leaves the volume as it is; 1.5 is stored
    // as 1.
    if (std::isnan(volume))
        return;
    av::AudioSession::sharedInstance().setOutputVolume(std::clamp(volume, 0.0f, 1.0f));
}
