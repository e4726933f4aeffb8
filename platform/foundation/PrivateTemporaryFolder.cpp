#include "platform/foundation/PrivateTemporaryFolder.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

Result<std::filesystem::path> privatetemporaryfolder::privateTmp()
{
    const std::filesystem::path tmp = paths::tmp();
    std::error_code error;
    std::filesystem::create_directories(tmp, error);
    if (error)
        return makeError("cannot make " + tmp.string() + ": " + error.message());
    if (::chmod(tmp.c_str(), 0700) != 0)
        return makeError("cannot make " + tmp.string() + " private: " + std::strerror(errno));
    return tmp;
}

Result<std::filesystem::path> privatetemporaryfolder::make(const std::string& prefix)
{
    Result<std::filesystem::path> tmp = privateTmp();
    if (!tmp)
        return tmp.error();
    std::string pattern = (*tmp / (prefix + "-XXXXXX")).string();
    // mkdtemp creates the folder itself (mode 0700) and fails rather than reuse an existing name.
    if (!::mkdtemp(pattern.data()))
        return makeError("cannot make a temporary folder in " + tmp->string() + ": " + std::strerror(errno));
    return std::filesystem::path(pattern);
}
