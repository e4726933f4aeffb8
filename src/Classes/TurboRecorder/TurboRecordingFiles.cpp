/*
 * Builds the fixed set of paths a Turbo recording uses: every one in Documents except the joined
 * movie, which goes in the temporary folder. Also wraps the file steps so that a failure is
 * logged, not passed on; only move also answers whether it worked.
 */
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

TurboRecordingFiles TurboRecordingFiles::inHome()
{
    // The current movie is named once so that its library record can be derived from it by
    // savedToLibraryOf.
    const std::filesystem::path current = paths::documents() / "HighResRecordedFile.mov";
    return TurboRecordingFiles{
        .current = current,
        .previous = paths::documents() / "HighResRecordedFile_Previous.mov",
        .thumbnails = paths::documents() / "thumbnails_folder",
        .subSessionList = paths::documents() / "LastSubSessionInfosFileName",
        .savedToLibrary = savedToLibraryOf(current),
        .combined = paths::tmp() / "combinedFile.mov",
    };
}

std::filesystem::path TurboRecordingFiles::savedToLibraryOf(const std::filesystem::path& movie)
{
    // The record sits beside the movie, with the stem kept and the extension dropped:
    // …/HighResRecordedFile.mov gives …/HighResRecordedFile_SavedToLibrary.plist.
    return movie.parent_path() / (movie.stem().string() + "_SavedToLibrary.plist");
}

namespace turbofiles {

bool exists(const std::filesystem::path& path) { return beneath::exists(path); }

void remove(const std::filesystem::path& path)
{
    if (Result<void> removed = beneath::remove(path); !removed)
        zlog::warning("Turbo: cannot remove ", path.string(), ": ", removed.error().message);
}

bool move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // The move asks to replace any file already at `to`. Its failure is logged as an error, not a
    // warning, because callers act on the answer.
    Result<void> moved = beneath::rename(from, to, beneath::Replace::Yes);
    if (!moved)
        zlog::error("Turbo: cannot move ", from.string(), " to ", to.string(), ": ", moved.error().message);
    return moved.ok();
}

}
