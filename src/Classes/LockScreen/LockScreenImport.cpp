#include "src/Classes/LockScreen/LockScreenImport.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The non-hidden entries of a folder, numbered names in number order (a listing has no order of its own).
Result<std::vector<fs::path>> listEntries(const fs::path& folder)
{
    std::error_code error;
    std::vector<std::pair<int, fs::path>> numbered;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        int number = 0;
        auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
        numbered.emplace_back(failed == std::errc() && end == name.data() + name.size() ? number : 0, entry.path());
    }
    if (error)
        return makeError("cannot list " + folder.string() + ": " + error.message());
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> entries;
    for (auto& [number, path] : numbered)
        entries.push_back(std::move(path));
    return entries;
}

// The bridge folder's own entries only: a symbolic link could bring an outside file's bytes into the store, or
// a file that still points outside it, so links are never followed.
fs::file_type ownType(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type();
}

// A hard link is an outside file too: the shot's writer makes every file afresh, so a file with a second name
// somewhere else was put there, and moving it into the store would keep it shared with that other name.
bool isOwnFile(const fs::path& path)
{
    std::error_code error;
    return ownType(path) == fs::file_type::regular && fs::hard_link_count(path, error) == 1;
}

void logSkipped(const fs::path& path, const char* what)
{
    zlog::warning("Lock-screen import: skipped ", path.string(), ": ", what);
}

// The shot's metadata as the store can keep it: the store writes it as an XML property list, which carries only
// UTF-8 text without control characters, so an entry a damaged "m.dt" holds otherwise is left out, not the photo.
plist::Dict keepableMetadata(const plist::Dict& metadata, const fs::path& metadataFile)
{
    plist::Dict kept;
    size_t dropped = 0;
    for (const auto& [key, value] : metadata) {
        if (plist::serialize(plist::Value(plist::Dict{{key, value}}), plist::Format::Xml))
            kept.emplace(key, value);
        else
            ++dropped;
    }
    if (dropped)
        zlog::warning("Lock-screen import: ", metadataFile.string(), ": left out ", dropped,
                      " metadata entries the photo store cannot write");
    return kept;
}

Result<void> moveFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return {};
    // Another volume: copy, then drop the original only once the copy is complete.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::remove(from, error);
    if (error)
        return makeError(error.message());
    return {};
}

}

LockScreenImport::LockScreenImport(PhotoManager& store, LockScreenImportLedger& ledger, Hooks hooks)
    : m_store(store), m_ledger(ledger), m_hooks(std::move(hooks))
{
}

void LockScreenImport::step(const char* name) const
{
    if (m_hooks.afterStep)
        m_hooks.afterStep(name);
}

Result<void> LockScreenImport::record()
{
    Result<void> saved = m_ledger.save();
    if (!saved)
        return makeError("cannot keep the import's progress: " + saved.error().message);
    return {};
}

bool LockScreenImport::importFolder(const fs::path& sessionFolder)
{
    const fs::file_type type = ownType(sessionFolder);
    if (type == fs::file_type::symlink) {
        logSkipped(sessionFolder, "a link, not a folder");
        return false;
    }
    if (type != fs::file_type::directory) {
        zlog::info("Lock-screen session folder already gone: ", sessionFolder.string());
        return false;
    }
    const std::string name = sessionFolder.filename().string();
    LockScreenImportLedger::Session& session = m_ledger.session(name);
    Result<std::vector<fs::path>> entries = listEntries(sessionFolder);
    if (!entries) {
        zlog::error("Error while processing files: ", entries.error().message);
        return false;
    }
    bool complete = true;
    for (const fs::path& entry : *entries) {
        const fs::file_type entryType = ownType(entry);
        if (entryType == fs::file_type::symlink)
            logSkipped(entry, "a link, not a shot folder");
        if (entryType != fs::file_type::directory || session.done.count(entry.filename().string()))
            continue;
        Result<ShotOutcome> shot = importShot(entry, session);
        if (!shot) {
            zlog::error("Error while processing files: ", shot.error().message);
            complete = false;
        }
    }
    if (!complete)
        return false;

    NotificationCenter::defaultCenter().post(capturescreen::lockedCaptureContentNotification);
    step("notified");
    if (m_hooks.invalidate) {
        if (Result<void> handedBack = m_hooks.invalidate(sessionFolder); !handedBack)
            zlog::warning("Lock-screen session folder not handed back: ", handedBack.error().message);
    }
    step("invalidated");
    // Forgotten only after the hand-back: an entry left by a crash names a folder that no longer comes back.
    m_ledger.forget(name);
    if (Result<void> saved = m_ledger.save(); !saved)
        zlog::warning("Lock-screen import records not saved: ", saved.error().message);
    return true;
}

Result<LockScreenImport::ShotOutcome> LockScreenImport::importShot(const fs::path& shotFolder,
                                                                   LockScreenImportLedger::Session& session)
{
    const std::string shotName = shotFolder.filename().string();
    Result<std::vector<fs::path>> entries = listEntries(shotFolder);
    if (!entries)
        return entries.error();
    auto has = [&](const char* fileName) {
        return std::any_of(entries->begin(), entries->end(),
                           [&](const fs::path& p) { return p.filename() == fileName; });
    };

    ShotOutcome outcome = ShotOutcome::Skipped;
    const fs::path photoFile = shotFolder / photofiles::kPhoto, metadataFile = shotFolder / photofiles::kMetadata;
    if (has(photofiles::kPhoto) && !isOwnFile(photoFile)) {
        logSkipped(photoFile, "not a file of the shot's own");
    } else if (has(photofiles::kMetadata) && !isOwnFile(metadataFile)) {
        logSkipped(metadataFile, "not a file of the shot's own");
    } else if (has(photofiles::kPhoto)) {   // a shot whose photo failed holds its metadata only, and is no photo
        Result<plist::Value> metadata =
            has(photofiles::kMetadata) ? plist::readFile(metadataFile) : Result<plist::Value>(makeError("no m.dt"));
        if (!metadata || !metadata->isDict()) {
            zlog::warning("Failed to read m.dt as a dictionary.");
        } else if (Result<std::vector<uint8_t>> photo = files::readFile(photoFile); !photo) {
            return makeError("cannot read " + photoFile.string() + ": " + photo.error().message);
        } else if (photo->empty()) {
            logSkipped(photoFile, "an empty photo");
        } else {
            PhotoManager::ItemPtr item = session.adding == shotName ? alreadyAdded(session, *photo) : nullptr;
            if (!item) {
                Result<PhotoManager::GroupPtr> group = groupFor(session);
                if (!group)
                    return group.error();
                session.adding = shotName;
                if (Result<void> saved = record(); !saved)
                    return saved.error();
                step("adding");
                Result<PhotoManager::ItemPtr> added = m_store.addPhoto(
                    *photo, keepableMetadata(*metadata->dictPtr(), metadataFile), {}, {}, false, *group);
                if (!added)
                    return makeError("the photo store did not take " + shotName + ": " + added.error().message);
                item = *added;
                step("added");
            }
            if (Result<void> moved = moveCompanions(shotFolder, *item); !moved)
                return moved.error();
            step("companions");
            outcome = ShotOutcome::Imported;
        }
    }
    session.adding.clear();
    session.done.insert(shotName);
    if (Result<void> saved = record(); !saved)
        return saved.error();
    step("done");
    return outcome;
}

Result<PhotoManager::GroupPtr> LockScreenImport::groupFor(LockScreenImportLedger::Session& session)
{
    for (const PhotoManager::GroupPtr& group : m_store.groups())
        if (group->iden() == session.group)
            return group;
    Result<PhotoManager::GroupPtr> opened = m_store.openGroup();
    if (!opened)
        return opened;
    session.group = (*opened)->iden();
    if (Result<void> saved = record(); !saved)
        return saved.error();
    step("group");
    return opened;
}

// The photo of the shot that was being added when the last import stopped, if it reached the store.
PhotoManager::ItemPtr LockScreenImport::alreadyAdded(const LockScreenImportLedger::Session& session,
                                                     const plist::Data& photo) const
{
    for (const PhotoManager::GroupPtr& group : m_store.groups()) {
        if (group->iden() != session.group)
            continue;
        std::vector<PhotoManager::ItemPtr> items = group->subItems();
        if (items.empty())
            return nullptr;
        Result<std::vector<uint8_t>> stored = files::readFile(items.back()->photoFullPath());
        return stored && *stored == photo ? items.back() : nullptr;
    }
    return nullptr;
}

Result<void> LockScreenImport::moveCompanions(const fs::path& shotFolder, const PhotoItem& item)
{
    const std::pair<const char*, fs::path> companions[] = {{photofiles::kLive, item.livePhotoPath()},
                                                           {photofiles::kPortrait, item.portraitPhotoPath()},
                                                           {photofiles::kRaw, item.rawPhotoPath()}};
    for (const auto& [name, target] : companions) {
        const fs::path source = shotFolder / name;
        const fs::file_type type = ownType(source);
        if (type == fs::file_type::not_found || type == fs::file_type::none)
            continue;
        if (!isOwnFile(source)) {
            logSkipped(source, "not a file of the shot's own");
            continue;
        }
        if (Result<void> moved = moveFile(source, target); !moved) {
            zlog::error("Failed to move file ", name, ": ", moved.error().message);
            return makeError("cannot move " + source.string());
        }
    }
    return {};
}
