#include "platform/foundation/SecondName.h"

#include "platform/foundation/FileUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace files {

namespace {

// The file system keeps no second name for a file (FAT, some network shares), or no more of them.
bool linksRefused(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == EXDEV
        || error == ENOSYS;
}

}

Result<void> placeSecondName(const std::filesystem::path& existing, const std::filesystem::path& second,
                             std::span<const uint8_t> bytes)
{
    if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, second.c_str(), 0) == 0)
        return {};
    const int error = errno;
    if (linksRefused(error))
        return writeAtomicallyWithoutReplacing(second, bytes);
    return makeError("cannot give " + existing.string() + " the name " + second.string() + ": "
                         + std::error_code(error, std::generic_category()).message(),
                     error);
}

}
