/*
 * Builds each shot whole in a hidden ".shot-" folder (marker, photo, companion name, metadata) and
 * only then renames it to the next free number, so the session shows complete shots only. A live
 * movie is recorded at a hidden path and later renamed into its shot, which drops the
 * awaited-movie marker. A failure while building removes the hidden folder and returns the
 * system's error.
 */
#include "src/Classes/LockScreen/LockShotWriter.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SecondName.h"
#include "platform/foundation/UUID.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>

namespace fs = std::filesystem;

namespace {

// Only names that are all digits count: "0003" and "0012" give 12, while ".shot-…", "0012x" or a
// number too big for int are passed over; a folder that cannot be listed gives 0.
int largestShotNumber(const fs::path& sessionFolder)
{
    int largest = 0;
    for (const beneath::Entry& entry : beneath::list(sessionFolder).valueOr({})) {
        const std::string& name = entry.name;
        int number = 0;
        auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (failed == std::errc() && end == name.data() + name.size())
            largest = std::max(largest, number);
    }
    return largest;
}

// The result is dropped: a marker already gone leaves nothing to do.
void removeAwaitedMarker(const fs::path& shotFolder)
{
    (void)beneath::remove(shotFolder / LockShotWriter::awaitedMovieMarker);
}

}

Result<void> LockShotWriter::makeSessionFolder()
{
    if (Result<void> made = beneath::makeFolders(m_sessionFolder); !made)
        return makeError("cannot make the session folder: " + made.error().message, made.error().code);
    return {};
}

Result<fs::path> LockShotWriter::putInPlace(const fs::path& built)
{
    // Starts above the largest number; EEXIST means another shot took that number meanwhile and
    // the next is tried (with 12 there: 13, then 14), while any other error stops. The INT_MAX
    // bound keeps ++number from overflowing.
    for (int number = largestShotNumber(m_sessionFolder) + 1; number > 0 && number < INT_MAX; ++number) {
        const fs::path folder = m_sessionFolder / photofiles::folderName(number);
        Result<void> renamed = files::renameWithoutReplacing(built, folder);
        if (renamed)
            return folder;
        if (renamed.error().code != EEXIST)
            return renamed.error();
    }
    return makeError("no shot number is left in " + m_sessionFolder.string());
}

Result<fs::path> LockShotWriter::newPendingMoviePath()
{
    if (Result<void> made = makeSessionFolder(); !made)
        return made.error();
    // Only a name is made here; the leading dot keeps the movie hidden until putMovieInPlace.
    return m_sessionFolder / ("." + newUUIDString() + ".mov");
}

Result<fs::path> LockShotWriter::writeShot(std::span<const uint8_t> photo, double time, Companion companion)
{
    if (Result<void> made = makeSessionFolder(); !made)
        return made.error();
    const fs::path built = m_sessionFolder / (buildingPrefix + newUUIDString());
    if (Result<void> made = beneath::makeFolder(built); !made)
        return makeError("cannot make a folder for the shot in " + m_sessionFolder.string() + ": "
                             + made.error().message,
                         made.error().code);
    // Every failure after the folder exists goes through here, so no half-built folder is left.
    auto fail = [&](const Error& why) -> Error {
        (void)beneath::removeTree(built);
        return why;
    };
    // Marked before the photo is there, so that a whole photo a stopped writer left hidden is known to lack its movie.
    if (companion == Companion::Live) {
        if (Result<void> marked = files::writeNewFile(built / awaitedMovieMarker, {}); !marked)
            return fail(marked.error());
    }
    if (Result<void> written = files::writeAtomically(built / photofiles::kPhoto, photo); !written)
        return fail(written.error());
    // Portrait and RAW shots keep the same bytes under a second name as well.
    if (companion == Companion::Portrait || companion == Companion::Raw) {
        const char* name = companion == Companion::Portrait ? photofiles::kPortrait : photofiles::kRaw;
        if (Result<void> placed = files::placeSecondName(built / photofiles::kPhoto, built / name, photo); !placed)
            return fail(placed.error());
    }
    const plist::Dict metadata{{photofiles::kMetadataTimeKey, time}};
    if (Result<void> written = plist::writeFile(built / photofiles::kMetadata, metadata, plist::Format::Xml); !written)
        return fail(written.error());
    // The rename is the last step, so a numbered folder appears only once it is whole.
    Result<fs::path> folder = putInPlace(built);
    if (!folder)
        return fail(folder.error());
    return folder;
}

Result<void> LockShotWriter::putMovieInPlace(const fs::path& movie, const fs::path& shotFolder)
{
    // On failure the marker stays and the movie remains at its hidden path.
    if (Result<void> moved = files::renameWithoutReplacing(movie, shotFolder / photofiles::kLive); !moved)
        return moved;
    removeAwaitedMarker(shotFolder);
    return {};
}

void LockShotWriter::movieGivenUp(const fs::path& shotFolder) { removeAwaitedMarker(shotFolder); }
