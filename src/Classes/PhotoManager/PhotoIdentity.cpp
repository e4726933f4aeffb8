#include "src/Classes/PhotoManager/PhotoIdentity.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

namespace photoidentity {

namespace {

// An identity is a short line of printable text; anything else in the attribute is none of ours.
constexpr size_t kLongestIdentity = 200;

bool isIdentity(const std::string& text)
{
    return !text.empty() && text.size() <= kLongestIdentity
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

std::string readIdentity(int fd)
{
    char value[kLongestIdentity + 1];
    const ssize_t size = ::fgetxattr(fd, kAttributeName, value, sizeof value);
    if (size <= 0)
        return {};
    const std::string text(value, size_t(size));
    return isIdentity(text) ? text : std::string();
}

// The capture time as the photo's metadata holds it now, " taken <seconds>"; empty when it holds none.
std::string takenOf(const PhotoItem& photo)
{
    const std::optional<plist::Dict> metadata = photo.photoMetadata();
    if (!metadata)
        return {};
    const auto time = metadata->find(photofiles::kMetadataTimeKey);
    if (time == metadata->end() || !time->second.isNumber())
        return {};
    char taken[48];
    std::snprintf(taken, sizeof taken, " taken %.17g", time->second.numberOr(0));
    return taken;
}

// The photo file's other names, if any, are its own companions beside it that the store gave it (a RAW photo's
// "raw.dng", a portrait's marker), and it has none elsewhere.
bool namesAreItsOwn(const PhotoItem& photo, const struct stat& file)
{
    nlink_t own = 1;
    for (const std::filesystem::path& companion : {photo.rawPhotoPath(), photo.portraitPhotoPath()}) {
        const Result<struct stat> other = beneath::status(companion);
        if (other && other->st_dev == file.st_dev && other->st_ino == file.st_ino)
            ++own;
    }
    return file.st_nlink == own;
}

}

std::string identityOf(const PhotoItem& photo)
{
    const std::filesystem::path file = photo.photoFullPath();
    if (file.empty())
        return {};
    Result<files::FileDescriptor> opened = beneath::open(file, O_RDONLY | O_NONBLOCK);
    struct stat status {};
    if (!opened || ::fstat(opened->get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const int fd = opened->get();
    if (std::string kept = readIdentity(fd); !kept.empty())
        return kept;
    const std::string place = placeOf(photo), taken = takenOf(photo);
    // Nothing is written to a file that has a name elsewhere: such a photo is known as earlier versions knew it.
    if (!namesAreItsOwn(photo, status))
        return place + taken;
    const std::string identity = place + (taken.empty() ? " stored " + newUUIDString() : taken);
    int flags = XATTR_CREATE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::fsetxattr(fd, kAttributeName, identity.data(), identity.size(), flags) == 0)
            return identity;
        if (errno != EEXIST)
            break;
        // Given meanwhile by another asking: that one stands. Anything else there is no identity, and is replaced.
        if (std::string kept = readIdentity(fd); !kept.empty())
            return kept;
        flags = XATTR_REPLACE;
    }
    const int error = errno;
    static std::atomic<bool> told = false;
    if (!told.exchange(true))
        zlog::warning("a photo's identity cannot be kept with its file ", file.string(), " (", std::strerror(error),
                      "); photos are known by their folder and metadata alone");
    // As earlier versions knew a photo, the same at each asking.
    return place + taken;
}

std::string placeOf(const PhotoItem& photo)
{
    const std::filesystem::path folder = photo.photoFullPath().parent_path();
    return (folder.parent_path().filename() / folder.filename()).string();
}

}
