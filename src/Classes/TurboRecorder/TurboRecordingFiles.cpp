#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

TurboRecordingFiles TurboRecordingFiles::inHome()
{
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
    return movie.parent_path() / (movie.stem().string() + "_SavedToLibrary.plist");
}

namespace turbofiles {

bool exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void remove(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        zlog::warning("Turbo: cannot remove ", path.string(), ": ", error.message());
}

bool move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error)
        zlog::error("Turbo: cannot move ", from.string(), " to ", to.string(), ": ", error.message());
    return !error;
}

}
