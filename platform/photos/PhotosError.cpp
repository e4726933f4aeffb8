#include "platform/photos/PhotosError.h"

#include <cerrno>

namespace photos {

Error photosErrorOfFileFailure(const Error& failure)
{
    if (failure.code == ENOSPC || failure.code == EDQUOT)
        return photosError(WriteDiskSpace, "not enough space in the photo library: " + failure.message);
    return photosError(WriteFailed, "the photo library could not write: " + failure.message);
}

}
