#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/LockScreen/LockScreenImportLedger.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Brings the shots of one lock-screen session folder into the photo store, as one new group opened just
// before its first photo (so a capture run going on meanwhile keeps its own group). The folder is someone
// else's: each file is opened once without following links and read or moved as it was opened, only when it
// is a file of the shot's own, and no larger than the camera's largest photo. Each photo is moved into the
// store with its companions, so a disk the lock screen filled can still take them (a copy is made only when
// the store is on another disk); the companions go into the new photo's folder before the photo itself, so they
// reach no photo but the one this import adds, and nothing moved in replaces a file. A live shot whose movie
// never landed (its camera's process ended first) is kept as a still, said once in the log for the folder's
// import, as a quit says it. A shot whose photo is empty, not its own, too large or no picture is skipped
// with a log line; a photo whose metadata cannot be read is kept with the time its file was written, never
// lost with the folder, and so is a whole photo its writer was stopped from putting in place (its hidden
// build folder); what else is hidden goes with the folder, each logged. Metadata entries the store cannot
// write are left out with a log line, the photo kept; a shot that cannot be stored now (its photo unreadable,
// a store write or a companion move failing) keeps the folder for a later import, and `waiting()` says how
// many shots wait and why. Only when every shot is handled is "doneReadingLockedCaptureSessionDirectory"
// posted and the folder handed back to the system.
class LockScreenImport {
public:
    struct Hooks {
        // Hands the folder back (the system then deletes it).
        std::function<Result<void>(const std::filesystem::path&)> invalidate;
        // Called after each step that changes something; a test stops the import there to act out a crash.
        std::function<void(const char* step)> afterStep;
    };

    // A file of a shot larger than the camera's largest photo is none the camera wrote, and is not read.
    static constexpr uint64_t largestShotBytes = largestPhotoBytes;

    LockScreenImport(PhotoManager& store, LockScreenImportLedger& ledger, Hooks hooks);

    // Whether the folder was finished (notified and handed back).
    bool importFolder(const std::filesystem::path& sessionFolder);

    // The shots an unfinished import left in the folder, and what stopped it.
    struct Waiting {
        int shots = 0;
        Error cause;
    };
    const std::optional<Waiting>& waiting() const { return m_waiting; }

private:
    enum class ShotOutcome { Imported, Skipped };
    // The shot folder open as `shotFolder` (at `shotPath`); its files count only on the bridge's `device`.
    Result<ShotOutcome> importShot(int shotFolder, const std::filesystem::path& shotPath, dev_t device,
                                   LockScreenImportLedger::Session& session);
    Result<PhotoManager::GroupPtr> groupFor(LockScreenImportLedger::Session& session);
    // The last photo of the session's group, the one an import cut short was adding.
    PhotoManager::ItemPtr lastAdded(const LockScreenImportLedger::Session& session) const;
    // The shot's photo, open as `photo`, already in the store: copied there before the last import stopped.
    PhotoManager::ItemPtr alreadyAdded(const LockScreenImportLedger::Session& session, int photo,
                                       const std::filesystem::path& photoFile) const;
    // Gives each companion of the shot (live, portrait, RAW) its name in `photoFolder`, the folder of the photo
    // being added, where none may be yet; the names given.
    Result<std::vector<std::string>> linkCompanions(int shotFolder, const std::filesystem::path& shotPath, dev_t device,
                                                    const std::vector<std::string>& names,
                                                    const std::filesystem::path& photoFolder);
    Result<void> record();
    void tellMoviesLost();
    void step(const char* name) const;

    PhotoManager& m_store;
    LockScreenImportLedger& m_ledger;
    Hooks m_hooks;
    std::optional<Waiting> m_waiting;
    int m_moviesLost = 0;   // live shots of this import whose movie never landed
};
