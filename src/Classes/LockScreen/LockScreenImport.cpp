#include "src/Classes/LockScreen/LockScreenImport.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The lock screen's metadata is one dictionary of a few entries, some hundred bytes.
constexpr uint64_t largestMetadataBytes = uint64_t(1) << 20;

// The non-hidden names of a folder, numbered names in number order (a listing has no order of its own).
std::vector<std::string> inShotOrder(const std::vector<std::string>& names)
{
    std::vector<std::pair<int, std::string>> numbered;
    for (const std::string& name : names) {
        if (name.empty() || name.front() == '.')
            continue;
        int number = 0;
        auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
        numbered.emplace_back(failed == std::errc() && end == name.data() + name.size() ? number : 0, name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> ordered;
    for (auto& [number, name] : numbered)
        ordered.push_back(std::move(name));
    return ordered;
}

void logSkipped(const fs::path& path, const char* what)
{
    zlog::warning("Lock-screen import: skipped ", path.string(), ": ", what);
}

// A file of a shot, as it was opened.
struct OwnFile {
    files::FileDescriptor fd;
    struct stat status;
};

// The entry `name` of the shot folder open as `folder`, opened once without following a link, and taken only as
// a file of the shot's own: a regular file, with no other name, on the bridge folder's device. A link could bring
// an outside file's bytes into the store; so could a hard link, and moving one would keep it shared with its other
// name (the shot's writer makes every file afresh, so a second name was put there). Whatever is read or moved
// afterwards is what was looked at here, even if the name is swapped meanwhile. None, with a log line, for any
// other entry; an error when it cannot be opened at all.
Result<std::optional<OwnFile>> openOwnFile(int folder, const char* name, const fs::path& path, dev_t device)
{
    Result<files::FileDescriptor> fd = files::openWithoutFollowing(folder, name);
    if (!fd) {
        if (fd.error().code != ELOOP)
            return makeError("cannot open " + path.string() + ": " + fd.error().message, fd.error().code);
        logSkipped(path, "a link, not a file of the shot's own");
        return std::optional<OwnFile>();
    }
    OwnFile file{std::move(*fd), {}};
    if (::fstat(file.fd.get(), &file.status) != 0)
        return makeError("cannot read the attributes of " + path.string(), errno);
    if (!S_ISREG(file.status.st_mode) || file.status.st_nlink != 1 || file.status.st_dev != device) {
        logSkipped(path, "not a file of the shot's own");
        return std::optional<OwnFile>();
    }
    return std::optional<OwnFile>(std::move(file));
}

// The shot's metadata, or the time its photo was written when the metadata cannot be read: a writer killed
// between the two (or a damaged "m.dt") leaves a whole photo, which is kept rather than lost with the folder.
plist::Dict shotMetadata(int shotFolder, bool hasMetadata, const fs::path& metadataFile, const OwnFile& photo,
                         dev_t device)
{
    if (hasMetadata) {
        Result<std::optional<OwnFile>> opened = openOwnFile(shotFolder, photofiles::kMetadata, metadataFile, device);
        if (opened && *opened) {
            Result<std::vector<uint8_t>> bytes =
                files::readOpenFile((*opened)->fd.get(), largestMetadataBytes, metadataFile);
            Result<plist::Value> metadata = bytes ? plist::parse(*bytes) : Result<plist::Value>(bytes.error());
            if (metadata && metadata->isDict())
                return *metadata->dictPtr();
        }
    }
    zlog::warning("Failed to read m.dt as a dictionary.");
    const double written = double(photo.status.st_mtim.tv_sec) + double(photo.status.st_mtim.tv_nsec) / 1e9;
    zlog::warning("Lock-screen import: ", metadataFile.parent_path().string(),
                  ": the photo is kept with the time its file was written");
    return plist::Dict{{photofiles::kMetadataTimeKey, written}};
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
    Result<files::FileDescriptor> folder = files::openWithoutFollowing(AT_FDCWD, sessionFolder, true);
    if (!folder) {
        if (folder.error().code == ELOOP)
            logSkipped(sessionFolder, "a link, not a folder");
        else if (folder.error().code == ENOENT || folder.error().code == ENOTDIR)
            zlog::info("Lock-screen session folder already gone: ", sessionFolder.string());
        else
            zlog::error("Error while processing files: ", folder.error().message);
        return false;
    }
    struct stat status;
    Result<std::vector<std::string>> names = files::folderEntryNames(folder->get());
    if (!names || ::fstat(folder->get(), &status) != 0) {
        zlog::error("Error while processing files: cannot list ", sessionFolder.string());
        return false;
    }
    const std::string name = sessionFolder.filename().string();
    LockScreenImportLedger::Session& session = m_ledger.session(name);
    bool complete = true;
    for (const std::string& entry : inShotOrder(*names)) {
        if (session.done.count(entry))
            continue;
        Result<files::FileDescriptor> shotFolder = files::openWithoutFollowing(folder->get(), entry, true);
        if (!shotFolder) {
            if (shotFolder.error().code == ELOOP)
                logSkipped(sessionFolder / entry, "a link, not a shot folder");
            continue;   // a stray file, or gone
        }
        Result<ShotOutcome> shot = importShot(shotFolder->get(), sessionFolder / entry, status.st_dev, session);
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

Result<LockScreenImport::ShotOutcome> LockScreenImport::importShot(int shotFolder, const fs::path& shotPath,
                                                                   dev_t device,
                                                                   LockScreenImportLedger::Session& session)
{
    const std::string shotName = shotPath.filename().string();
    Result<std::vector<std::string>> names = files::folderEntryNames(shotFolder);
    if (!names)
        return makeError("cannot list " + shotPath.string() + ": " + names.error().message);
    auto has = [&](const char* fileName) { return std::find(names->begin(), names->end(), fileName) != names->end(); };

    ShotOutcome outcome = ShotOutcome::Skipped;
    const fs::path photoFile = shotPath / photofiles::kPhoto;
    // A shot whose photo failed holds no photo, and is none.
    Result<std::optional<OwnFile>> photo = has(photofiles::kPhoto)
        ? openOwnFile(shotFolder, photofiles::kPhoto, photoFile, device)
        : Result<std::optional<OwnFile>>(std::optional<OwnFile>());
    if (!photo)
        return photo.error();
    if (*photo) {
        Result<std::vector<uint8_t>> bytes = files::readOpenFile((*photo)->fd.get(), largestShotBytes, photoFile);
        if (!bytes && bytes.error().code == EFBIG) {
            logSkipped(photoFile, "larger than any photo the camera takes");
        } else if (!bytes) {
            return makeError("cannot read " + photoFile.string() + ": " + bytes.error().message);
        } else if (bytes->empty()) {
            logSkipped(photoFile, "an empty photo");
        } else {
            const fs::path metadataFile = shotPath / photofiles::kMetadata;
            const plist::Dict metadata =
                shotMetadata(shotFolder, has(photofiles::kMetadata), metadataFile, **photo, device);
            PhotoManager::ItemPtr item = session.adding == shotName ? alreadyAdded(session, *bytes) : nullptr;
            if (!item) {
                Result<PhotoManager::GroupPtr> group = groupFor(session);
                if (!group)
                    return group.error();
                session.adding = shotName;
                if (Result<void> saved = record(); !saved)
                    return saved.error();
                step("adding");
                Result<PhotoManager::ItemPtr> added =
                    m_store.addPhoto(*bytes, keepableMetadata(metadata, metadataFile), {}, {}, false, *group);
                if (!added)
                    return makeError("the photo store did not take " + shotName + ": " + added.error().message);
                item = *added;
                step("added");
            }
            if (Result<void> moved = moveCompanions(shotFolder, shotPath, device, *names, *item); !moved)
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
        Result<std::vector<uint8_t>> stored = files::readFile(items.back()->photoFullPath(), largestShotBytes);
        return stored && *stored == photo ? items.back() : nullptr;
    }
    return nullptr;
}

Result<void> LockScreenImport::moveCompanions(int shotFolder, const fs::path& shotPath, dev_t device,
                                              const std::vector<std::string>& names, const PhotoItem& item)
{
    const std::pair<const char*, fs::path> companions[] = {{photofiles::kLive, item.livePhotoPath()},
                                                           {photofiles::kPortrait, item.portraitPhotoPath()},
                                                           {photofiles::kRaw, item.rawPhotoPath()}};
    for (const auto& [name, target] : companions) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;   // none, or moved by an import cut short
        const fs::path source = shotPath / name;
        Result<std::optional<OwnFile>> companion = openOwnFile(shotFolder, name, source, device);
        Result<void> moved = companion ? Result<void>() : Result<void>(companion.error());
        if (companion && !*companion)
            continue;
        if (companion && uint64_t((*companion)->status.st_size) > largestShotBytes) {
            logSkipped(source, "larger than any file the camera writes");
            continue;
        }
        if (companion)
            moved = files::moveOpenedFile(shotFolder, name, (*companion)->fd, target);
        if (!moved && moved.error().code == ESTALE) {
            logSkipped(source, "replaced before it was moved");
            continue;
        }
        if (!moved) {
            zlog::error("Failed to move file ", name, ": ", moved.error().message);
            return makeError("cannot move " + source.string());
        }
    }
    return {};
}
