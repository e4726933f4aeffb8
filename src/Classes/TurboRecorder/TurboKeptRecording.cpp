#include "src/Classes/TurboRecorder/TurboKeptRecording.h"

#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Keys.h"

#include <cerrno>
#include <fcntl.h>
#include <numeric>
#include <sys/file.h>

namespace {

int64_t sumOfLengths(const std::vector<ZTSubSessionInfo>& list)
{
    return std::accumulate(list.begin(), list.end(), int64_t(0),
                           [](int64_t sum, const ZTSubSessionInfo& info) { return sum + int64_t(info.length); });
}

void recoverUnrecordedFrames(const TurboRecordingFiles& files, turborecord::KeptRecording& kept)
{
    int64_t onDisk = 0;
    for (const auto& movie : {files.previous, files.current}) {
        if (!turbofiles::exists(movie))
            continue;
        if (Result<int64_t> frames = av::countVideoFrames(movie); frames)
            onDisk += *frames;
        else
            zlog::warning("Turbo: ", frames.error().message);
    }
    if (onDisk <= kept.framesCount || sumOfLengths(kept.subSessionInfos) != kept.framesCount)
        return;
    kept.subSessionInfos.push_back(ZTSubSessionInfo{1, int64_t(kept.subSessionInfos.size()), uint64_t(kept.framesCount),
                                                    uint64_t(onDisk - kept.framesCount)});
    kept.framesCount = onDisk;
    zlog::info("Turbo: recovered ", kept.subSessionInfos.back().length,
               " frames of a sub-session that was never finished");
    turborecord::save(files, kept.framesCount, kept.subSessionInfos);
}

// Whether a writer holds the movie (CreatedFile's lock): a take being recorded now, in this process or in another
// sharing the home, whose first fragment may not have reached the disk yet.
bool heldByAWriter(const std::filesystem::path& movie)
{
    const Result<files::FileDescriptor> opened = beneath::open(movie, O_RDONLY | O_NONBLOCK);
    return opened && ::flock(opened->get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// A take cut short before its first fragment reached the disk (the process ended in its first second) leaves its
// movie empty: it holds no frame to keep, and left in place it would stand for the recording at every start. A take
// still being recorded is its writer's.
void removeMovieWithoutFrames(const std::filesystem::path& movie)
{
    const Result<struct stat> status = beneath::status(movie);
    if (!status || !S_ISREG(status->st_mode))
        return;
    if (heldByAWriter(movie)) {
        zlog::warning("Turbo: leaves ", movie.string(), " as it is: its take is being recorded");
        return;
    }
    const uintmax_t size = uintmax_t(status->st_size);
    if (size > 0) {
        const Result<int64_t> frames = av::countVideoFrames(movie);
        if (!frames || *frames > 0)
            return;
    }
    turbofiles::remove(movie);
    zlog::warning("Turbo: removed ", movie.string(), ", which holds no frame: its take was cut short");
}

}

namespace turborecord {

void save(const TurboRecordingFiles& files, int64_t framesCount, const std::vector<ZTSubSessionInfo>& list)
{
    defaults().setInteger(framesCount, keys::lastRecordingFramesCount);
    (void)defaults().synchronize();
    if (Result<void> written = subsessionlist::write(list, files.subSessionList); !written)
        zlog::error("Turbo: sub-session list not written: ", written.error().message);
}

void forget()
{
    defaults().setInteger(0, keys::lastRecordingFramesCount);
    (void)defaults().synchronize();
}

std::optional<KeptRecording> restore(const TurboRecordingFiles& files)
{
    removeMovieWithoutFrames(files.current);
    if (!turbofiles::exists(files.current) && turbofiles::exists(files.previous))
        turbofiles::move(files.previous, files.current);
    if (!turbofiles::exists(files.current)) {
        // No recording is left to hold the frames it names.
        turbofiles::remove(files.savedToLibrary);
        return std::nullopt;
    }
    KeptRecording kept;
    kept.framesCount = defaults().integerForKey(keys::lastRecordingFramesCount);
    kept.subSessionInfos =
        subsessionlist::read(files.subSessionList, kept.framesCount).value_or(std::vector<ZTSubSessionInfo>{});
    kept.lastExportFailed = turbofiles::exists(files.previous);
    recoverUnrecordedFrames(files, kept);
    return kept;
}

}
