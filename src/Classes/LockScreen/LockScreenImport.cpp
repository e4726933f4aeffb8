#include "src/Classes/LockScreen/LockScreenImport.h"

#include "platform/av/capture/DngWriter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageFormat.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/LockScreen/LockShotWriter.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The lock screen's metadata is one dictionary of a few entries, some hundred bytes.
constexpr uint64_t largestMetadataBytes = uint64_t(1) << 20;

// The non-hidden names of a folder, numbered names in number order (a listing has no order of its own), then
// the hidden folders of shots being built, the last shots taken, in name order.
std::vector<std::string> inShotOrder(const std::vector<std::string>& names)
{
    std::vector<std::pair<int, std::string>> numbered;
    std::vector<std::string> building;
    for (const std::string& name : names) {
        if (name.starts_with(LockShotWriter::buildingPrefix))
            building.push_back(name);
        if (name.empty() || name.front() == '.')
            continue;
        int number = 0;
        auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
        numbered.emplace_back(failed == std::errc() && end == name.data() + name.size() ? number : 0, name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::sort(building.begin(), building.end());
    std::vector<std::string> ordered;
    for (auto& [number, name] : numbered)
        ordered.push_back(std::move(name));
    ordered.insert(ordered.end(), building.begin(), building.end());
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

// Whether the photo open as `fd` is a picture: a header the codecs read, with a size (a JPEG, HEIC or PNG), or a
// DNG whose preview reads. Only a file that begins as one of these is read whole, so a large file of anything else
// costs one small read. An error when the file cannot be read.
Result<bool> isPicture(int fd, const fs::path& name)
{
    std::array<uint8_t, 64> head{};
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    if (got < 0)
        return makeError("cannot read " + name.string(), errno);
    const std::span<const uint8_t> start(head.data(), size_t(got));
    const bool tiff = got >= 4
        && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)
            || (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
    if (!tiff && !imageFormatOfData(start))
        return false;
    Result<std::vector<uint8_t>> bytes = files::readOpenFile(fd, LockScreenImport::largestShotBytes, name);
    if (!bytes)
        return bytes.error();
    if (tiff)
        return av::dng::readPreview(*bytes).ok();
    Result<ImageInfo> info = imagecodec::readInfo(*bytes);
    return info && info->pixelWidth > 0 && info->pixelHeight > 0;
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
        return makeError("cannot keep the import's progress: " + saved.error().message, saved.error().code);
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
    m_waiting.reset();
    const std::vector<std::string> shots = inShotOrder(*names);
    for (const std::string& entry : shots) {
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
            const auto left = std::count_if(shots.begin(), shots.end(), [&](const std::string& each) {
                std::error_code ignored;
                return !session.done.count(each) && fs::is_directory(fs::symlink_status(sessionFolder / each, ignored));
            });
            m_waiting = Waiting{int(left), shot.error()};
            return false;
        }
        if (*shot == ShotOutcome::Skipped && entry.front() == '.')
            logSkipped(sessionFolder / entry, "a shot its writer never finished, without a whole photo");
    }
    // What else is hidden is the camera's work a stopped writer left (a movie it was recording, a file it was
    // writing), which goes with the folder.
    for (const std::string& entry : *names)
        if (entry.front() == '.' && !entry.starts_with(LockShotWriter::buildingPrefix))
            logSkipped(sessionFolder / entry, "left unfinished by the lock screen's camera; it goes with the folder");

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
    PhotoManager::ItemPtr item;
    // A shot whose photo failed holds no photo, and is none; nor is one whose photo an import cut short moved
    // into the store already, but its companions still follow it.
    Result<std::optional<OwnFile>> photo = has(photofiles::kPhoto)
        ? openOwnFile(shotFolder, photofiles::kPhoto, photoFile, device)
        : Result<std::optional<OwnFile>>(std::optional<OwnFile>());
    if (!photo)
        return photo.error();
    if (!has(photofiles::kPhoto) && session.adding == shotName)
        item = lastAdded(session);
    if (*photo) {
        const OwnFile& file = **photo;
        Result<bool> picture = uint64_t(file.status.st_size) > largestShotBytes || file.status.st_size == 0
            ? Result<bool>(false)
            : isPicture(file.fd.get(), photoFile);
        if (!picture)
            return makeError("cannot read " + photoFile.string() + ": " + picture.error().message,
                             picture.error().code);
        if (uint64_t(file.status.st_size) > largestShotBytes) {
            logSkipped(photoFile, "larger than any photo the camera takes");
        } else if (file.status.st_size == 0) {
            logSkipped(photoFile, "an empty photo");
        } else if (!*picture) {
            logSkipped(photoFile, "no picture");
        } else {
            const fs::path metadataFile = shotPath / photofiles::kMetadata;
            const plist::Dict metadata =
                shotMetadata(shotFolder, has(photofiles::kMetadata), metadataFile, file, device);
            item = session.adding == shotName ? alreadyAdded(session, file.fd.get(), photoFile) : nullptr;
            if (!item) {
                Result<PhotoManager::GroupPtr> group = groupFor(session);
                if (!group)
                    return group.error();
                session.adding = shotName;
                if (Result<void> saved = record(); !saved)
                    return saved.error();
                step("adding");
                Result<PhotoManager::ItemPtr> added = m_store.addPhotoPutInPlaceBy(
                    [&](const fs::path& target) {
                        return files::moveOpenedFile(shotFolder, photofiles::kPhoto, file.fd, target);
                    },
                    keepableMetadata(metadata, metadataFile), *group);
                if (!added && added.error().code == ESTALE) {
                    logSkipped(photoFile, "replaced before it was moved");
                } else if (!added) {
                    return makeError("the photo store did not take " + shotName + ": " + added.error().message,
                                     added.error().code);
                } else {
                    item = *added;
                    step("added");
                }
            }
        }
    }
    if (item) {
        if (Result<void> moved = moveCompanions(shotFolder, shotPath, device, *names, *item); !moved)
            return moved.error();
        step("companions");
        outcome = ShotOutcome::Imported;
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

PhotoManager::ItemPtr LockScreenImport::lastAdded(const LockScreenImportLedger::Session& session) const
{
    for (const PhotoManager::GroupPtr& group : m_store.groups())
        if (group->iden() == session.group)
            return group->subItems().empty() ? nullptr : group->subItems().back();
    return nullptr;
}

PhotoManager::ItemPtr LockScreenImport::alreadyAdded(const LockScreenImportLedger::Session& session, int photo,
                                                     const fs::path& photoFile) const
{
    PhotoManager::ItemPtr last = lastAdded(session);
    if (!last)
        return nullptr;
    Result<files::FileDescriptor> storedFile = files::openWithoutFollowing(AT_FDCWD, last->photoFullPath());
    if (!storedFile)
        return nullptr;
    Result<std::vector<uint8_t>> stored =
        files::readOpenFile(storedFile->get(), largestShotBytes, last->photoFullPath());
    Result<std::vector<uint8_t>> shot = files::readOpenFile(photo, largestShotBytes, photoFile);
    return stored && shot && *stored == *shot ? last : nullptr;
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
        // A companion never takes the place of one the photo has: the record of an import cut short may name a
        // photo of the store that has its own.
        struct stat existing;
        if (::lstat(target.c_str(), &existing) == 0) {
            logSkipped(source, "the photo it would go to has one already");
            continue;
        }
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
