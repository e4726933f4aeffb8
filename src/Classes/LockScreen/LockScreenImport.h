#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "src/Classes/LockScreen/LockScreenImportLedger.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <filesystem>
#include <functional>
#include <string>

// Brings the shots of one lock-screen session folder into the photo store, as one new group opened just
// before its first photo (so a capture run going on meanwhile keeps its own group). A shot whose metadata
// cannot be read, or whose photo is empty, is skipped with a log line; metadata entries the store cannot write
// are left out with a log line, the photo kept; a shot that cannot be stored now (its photo unreadable, a store
// write or a companion move failing) keeps the folder for a later import. Only when every shot is handled is
// "doneReadingLockedCaptureSessionDirectory" posted and the folder handed back to the system.
class LockScreenImport {
public:
    struct Hooks {
        // Hands the folder back (the system then deletes it).
        std::function<Result<void>(const std::filesystem::path&)> invalidate;
        // Called after each step that changes something; a test stops the import there to act out a crash.
        std::function<void(const char* step)> afterStep;
    };

    LockScreenImport(PhotoManager& store, LockScreenImportLedger& ledger, Hooks hooks);

    // Whether the folder was finished (notified and handed back).
    bool importFolder(const std::filesystem::path& sessionFolder);

private:
    enum class ShotOutcome { Imported, Skipped };
    Result<ShotOutcome> importShot(const std::filesystem::path& shotFolder, LockScreenImportLedger::Session& session);
    Result<PhotoManager::GroupPtr> groupFor(LockScreenImportLedger::Session& session);
    PhotoManager::ItemPtr alreadyAdded(const LockScreenImportLedger::Session& session, const plist::Data& photo) const;
    Result<void> moveCompanions(const std::filesystem::path& shotFolder, const PhotoItem& item);
    Result<void> record();
    void step(const char* name) const;

    PhotoManager& m_store;
    LockScreenImportLedger& m_ledger;
    Hooks m_hooks;
};
