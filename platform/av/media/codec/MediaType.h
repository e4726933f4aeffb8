/*
 * Names the two kinds of track: video and audio.
 */
#pragma once

namespace av {

enum class MediaType { Video, Audio };

}
