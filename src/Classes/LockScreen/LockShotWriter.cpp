#include "src/Classes/LockScreen/LockShotWriter.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UUID.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace fs = std::filesystem;

namespace {

int largestShotNumber(const fs::path& sessionFolder)
{
    int largest = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sessionFolder, error)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (failed == std::errc() && end == name.data() + name.size())
            largest = std::max(largest, number);
    }
    return largest;
}

}

Result<fs::path> LockShotWriter::makeShotFolder()
{
    std::error_code error;
    fs::create_directories(m_sessionFolder, error);
    if (error)
        return makeError("cannot make the session folder: " + error.message());
    for (int number = largestShotNumber(m_sessionFolder) + 1; number > 0 && number < INT_MAX; ++number) {
        const fs::path folder = m_sessionFolder / photofiles::folderName(number);
        if (fs::create_directory(folder, error))
            return folder;
        if (error)
            return makeError("cannot make the shot folder " + folder.string() + ": " + error.message());
    }
    return makeError("no shot number is left in " + m_sessionFolder.string());
}

Result<fs::path> LockShotWriter::newPendingMoviePath()
{
    std::error_code error;
    fs::create_directories(m_sessionFolder, error);
    if (error)
        return makeError("cannot make the session folder: " + error.message());
    return m_sessionFolder / ("." + newUUIDString() + ".mov");
}

Result<fs::path> LockShotWriter::writeShot(std::span<const uint8_t> photo, double time, Companion companion)
{
    Result<fs::path> folder = makeShotFolder();
    if (!folder)
        return folder;
    auto fail = [&](const Error& why) -> Error {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
        return why;
    };
    if (Result<void> written = files::writeAtomically(*folder / photofiles::kPhoto, photo); !written)
        return fail(written.error());
    if (companion != Companion::None) {
        const char* name = companion == Companion::Portrait ? photofiles::kPortrait : photofiles::kRaw;
        if (Result<void> written = files::writeAtomically(*folder / name, photo); !written)
            return fail(written.error());
    }
    const plist::Dict metadata{{photofiles::kMetadataTimeKey, time}};
    if (Result<void> written = plist::writeFile(*folder / photofiles::kMetadata, metadata, plist::Format::Xml);
        !written)
        return fail(written.error());
    return folder;
}
