#include "platform/foundation/Paths.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace paths {

namespace {
std::mutex s_mutex;   // guards s_override and s_photoLibraryOverride
std::filesystem::path s_override;
std::filesystem::path s_photoLibraryOverride;

std::filesystem::path userHome()
{
    const char* user = std::getenv("HOME");
    return user && *user ? user : "/tmp";
}

std::filesystem::path defaultHome()
{
    if (const char* home = std::getenv("ZENTRIX_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "zentrix";
    return userHome() / ".local/share/zentrix";
}

// The XDG_PICTURES_DIR line of user-dirs.dirs ("$HOME/Pictures" or an absolute path, quoted); empty when none.
std::filesystem::path picturesFolderOfUserDirs()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : userHome() / ".config") / "user-dirs.dirs";
    // The user's own file, outside the roots (and read while they are being found, so not through the confined
    // reader): opened without waiting on a pipe in its place, and one larger than any such file is none.
    constexpr uint64_t largestUserDirsBytes = 64 * 1024;
    const files::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const Result<std::vector<uint8_t>> bytes = files::readOpenFile(fd.get(), largestUserDirsBytes, file);
    if (!bytes)
        return {};
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    const std::string prefix = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0 || line.size() <= prefix.size() || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME/", 0) == 0)
            return userHome() / value.substr(6);
        if (value.rfind('/', 0) == 0)
            return value;
    }
    return {};
}

std::filesystem::path defaultPhotoLibrary()
{
    if (const char* library = std::getenv("ZENTRIX_PHOTO_LIBRARY"); library && *library)
        return library;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures)
        return std::filesystem::path(pictures) / "Zentrix";
    std::filesystem::path pictures = picturesFolderOfUserDirs();
    return (pictures.empty() ? userHome() / "Pictures" : pictures) / "Zentrix";
}

// The application's own folder: a link or a file in its place is set aside rather than followed.
std::filesystem::path made(std::filesystem::path folder)
{
    (void)beneath::makeOwnFolder(folder);   // a folder that cannot be made fails where it is first written to
    return folder;
}

std::filesystem::path homeAsGiven()
{
    std::lock_guard lock(s_mutex);
    return s_override.empty() ? defaultHome() : s_override;
}
}

std::filesystem::path home() { return made(homeAsGiven()); }

std::filesystem::path documents() { return made(home() / "Documents"); }
std::filesystem::path library() { return made(home() / "Library"); }
std::filesystem::path caches() { return made(library() / "Caches"); }
std::filesystem::path preferences() { return made(library() / "Preferences"); }
std::filesystem::path tmp() { return made(home() / "tmp"); }

std::filesystem::path photoLibrary()
{
    std::lock_guard lock(s_mutex);
    return s_photoLibraryOverride.empty() ? defaultPhotoLibrary() : s_photoLibraryOverride;
}

std::vector<std::filesystem::path> roots() { return {homeAsGiven(), photoLibrary()}; }

void setPhotoLibrary(const std::filesystem::path& folder)
{
    std::lock_guard lock(s_mutex);
    s_photoLibraryOverride = folder;
}

void setHome(const std::filesystem::path& home)
{
    std::lock_guard lock(s_mutex);
    s_override = home;
}

}
