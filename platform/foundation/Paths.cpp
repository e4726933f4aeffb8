#include "platform/foundation/Paths.h"

#include "platform/foundation/FileUtil.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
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
    // The user's own file, read whole through the reader that never waits on a pipe in its place; one larger
    // than any such file is none.
    constexpr uint64_t largestUserDirsBytes = 64 * 1024;
    const Result<std::vector<uint8_t>> bytes = files::readFile(file, largestUserDirsBytes);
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

std::filesystem::path made(std::filesystem::path folder)
{
    std::error_code ignored;   // a folder that cannot be made fails where it is first written to
    std::filesystem::create_directories(folder, ignored);
    return folder;
}
}

std::filesystem::path home()
{
    std::lock_guard lock(s_mutex);
    return made(s_override.empty() ? defaultHome() : s_override);
}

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
