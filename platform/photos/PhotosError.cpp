#include "platform/photos/PhotosError.h"

#include "platform/foundation/FileUtil.h"

namespace photos {

Error photosErrorOfFileFailure(const Error& failure)
{
    // A file that may grow no further is a full disk to the person saving: it wants room made, as one does.
    if (files::isOutOfSpace(failure))
        return photosError(WriteDiskSpace, "not enough space in the photo library: " + failure.message);
    return photosError(WriteFailed, "the photo library could not write: " + failure.message);
}

}
