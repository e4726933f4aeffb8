#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace paths {

namespace {
std::mutex s_mutex;   // guards s_override
std::filesystem::path s_override;

std::filesystem::path defaultHome()
{
    if (const char* home = std::getenv("ZENTRIX_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "zentrix";
    const char* user = std::getenv("HOME");
    return std::filesystem::path(user && *user ? user : "/tmp") / ".local/share/zentrix";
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

void setHome(const std::filesystem::path& home)
{
    std::lock_guard lock(s_mutex);
    s_override = home;
}

}
