#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

// Writes the shots of the lock-screen capture into its session content folder, one numbered folder ("%04i")
// per shot: "p.im" with the photo's data and "m.dt" (XML property list {"time": seconds since 1970}), plus the
// photo again as "portrait.dt" or "raw.dng" for those modes, a second name of "p.im" where the file system keeps
// one (a RAW shot's DNG is about 100 MB at 48 MP) and a copy where it does not. The importer reads the same names.
//
// A shot is built whole in a hidden folder of the session (which the import passes over) and then renamed to
// its number, so a writer killed at any moment leaves each shot whole or absent, never a photo without its
// metadata; what a killed writer left hidden goes with the session folder when it is handed back. The number is
// taken only if free and above every folder already there, so an earlier shot (of another screen in the same
// session, say) is never overwritten.
class LockShotWriter {
public:
    // Live: a live photo, whose movie comes later (putMovieInPlace).
    enum class Companion { None, Portrait, Raw, Live };
    // How the hidden folder of a shot being built begins.
    static constexpr const char* buildingPrefix = ".shot-";
    // In a live shot's folder until its movie is in place or its loss told: a shot holding it without a movie lost
    // the movie when its writer's process ended, which the import then tells.
    static constexpr const char* awaitedMovieMarker = ".live.mov.awaited";

    explicit LockShotWriter(std::filesystem::path sessionFolder) : m_sessionFolder(std::move(sessionFolder)) {}

    // The new shot folder. A failure leaves no folder behind; its error keeps the system's code (ENOSPC, EFBIG
    // on a full disk).
    Result<std::filesystem::path> writeShot(std::span<const uint8_t> photo, double time,
                                            Companion companion = Companion::None);

    // Where the camera records a live photo's movie until its shot folder takes it: a new hidden name in the
    // session folder, which the import passes over. A movie that a writer killed meanwhile never moved goes
    // with the folder when the folder is handed back, instead of being left behind somewhere else.
    Result<std::filesystem::path> newPendingMoviePath();
    // The live shot's movie, recorded at `movie`, becomes its "live.mov" (never replacing one).
    static Result<void> putMovieInPlace(const std::filesystem::path& movie, const std::filesystem::path& shotFolder);
    // The live shot's movie will not come, and the person has been told so.
    static void movieGivenUp(const std::filesystem::path& shotFolder);

    const std::filesystem::path& sessionFolder() const { return m_sessionFolder; }

private:
    Result<void> makeSessionFolder();
    Result<std::filesystem::path> putInPlace(const std::filesystem::path& built);
    std::filesystem::path m_sessionFolder;
};
