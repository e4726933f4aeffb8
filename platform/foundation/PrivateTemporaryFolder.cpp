#include "platform/foundation/PrivateTemporaryFolder.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Paths.h"

Result<std::filesystem::path> privatetemporaryfolder::privateTmp()
{
    // paths::tmp() makes the folder as the application's own, a link in its place set aside: the mode is set on
    // that folder, never on one a link leads to.
    const std::filesystem::path tmp = paths::tmp();
    if (Result<void> made = beneath::makeOwnFolder(tmp); !made)
        return makeError("cannot make " + tmp.string() + ": " + made.error().message, made.error().code);
    if (Result<void> mode = beneath::chmod(tmp, 0700); !mode)
        return makeError("cannot make " + tmp.string() + " private: " + mode.error().message, mode.error().code);
    return tmp;
}
