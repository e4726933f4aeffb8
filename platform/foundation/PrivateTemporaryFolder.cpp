#include "platform/foundation/PrivateTemporaryFolder.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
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
