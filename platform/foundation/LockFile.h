#pragma once
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <filesystem>

// The file a folder's writers take turns on with flock (the photo library's, the home's): opened for reading and
// writing, made when missing, never through a link in its place nor waiting on a pipe there. A link, a folder or
// anything but a regular file in its place is none of the application's and would keep it locked out start after
// start: it is set aside (beneath::setAsideEntry), told once, and the lock file made.
namespace lockfile {

Result<files::FileDescriptor> open(const std::filesystem::path& file);

}
