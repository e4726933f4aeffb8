/*
 * Tells a RAW photo by its file's content: "p.im" is opened read-only, checked to be a regular
 * file, then read as a DNG.
 */
#include "src/Classes/PhotoManager/RawPhoto.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/Beneath.h"
#include "platform/photos/ResourceFormat.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

namespace rawphoto {

bool isRawFile(const std::filesystem::path& photoFile)
{
    // O_NONBLOCK keeps a pipe from blocking the open; S_ISREG then refuses it.
    Result<files::FileDescriptor> opened = beneath::open(photoFile, O_RDONLY | O_NONBLOCK);
    struct stat status;
    return opened && ::fstat(opened->get(), &status) == 0 && S_ISREG(status.st_mode)
        && photos::isDngFile(opened->get());
}

bool isRaw(const PhotoItem& photo)
{
    const std::filesystem::path file = photo.photoFullPath();
    return !file.empty() && isRawFile(file);
}

}
