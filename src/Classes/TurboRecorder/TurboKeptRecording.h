#pragma once
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

#include <cstdint>
#include <optional>
#include <vector>

// The record of a Turbo recording kept between runs of the process: its frame count in the user defaults
// ("KeyLastRecordingFramesCount") and its list of sub-sessions beside the movie, and how a recording is picked
// up again when the process starts, also after a process that ended while it recorded.
namespace turborecord {

struct KeptRecording {
    int64_t framesCount = 0;
    std::vector<ZTSubSessionInfo> subSessionInfos;
    // The previous movie outlives only a join that has not succeeded: it still holds earlier frames.
    bool lastExportFailed = false;
};

// Stores the frame count and the list; a list that cannot be written is logged.
void save(const TurboRecordingFiles& files, int64_t framesCount, const std::vector<ZTSubSessionInfo>& list);
// The frame count goes back to 0.
void forget();

// The recording kept on disk, if any. A movie that holds no frame (a take cut short in its first second) is
// removed, said once. A start that moved the recording aside and then died leaves it as the previous movie alone: it
// becomes the current one again. With no recording left, its record of saved frames goes too. Frames the movies hold
// beyond the count (a process that ended while recording, up to the writer's last fragment) become one more
// sub-session, stored at once.
std::optional<KeptRecording> restore(const TurboRecordingFiles& files);

}
