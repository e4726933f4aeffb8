#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

// Writes the shots of the lock-screen capture into its session content folder, one numbered folder ("%04i")
// per shot: "p.im" with the photo's data and "m.dt" (XML property list {"time": seconds since 1970}), plus a
// copy of the photo as "portrait.dt" or "raw.dng" for those modes. The importer reads the same names.
//
// Each folder is made exclusively at a number above every folder already there, so an earlier shot (of
// another screen in the same session, say) is never overwritten; the photo is written before its metadata,
// so a folder with "m.dt" always holds its photo.
class LockShotWriter {
public:
    enum class Companion { None, Portrait, Raw };

    explicit LockShotWriter(std::filesystem::path sessionFolder) : m_sessionFolder(std::move(sessionFolder)) {}

    // The new shot folder. A failure leaves no folder behind.
    Result<std::filesystem::path> writeShot(std::span<const uint8_t> photo, double time,
                                            Companion companion = Companion::None);

    // Where the camera records a live photo's movie until its shot folder takes it: a new hidden name in the
    // session folder, which the import passes over. A movie that a writer killed meanwhile never moved goes
    // with the folder when the folder is handed back, instead of being left behind somewhere else.
    Result<std::filesystem::path> newPendingMoviePath();

    const std::filesystem::path& sessionFolder() const { return m_sessionFolder; }

private:
    Result<std::filesystem::path> makeShotFolder();
    std::filesystem::path m_sessionFolder;
};
