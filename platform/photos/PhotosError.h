#pragma once
#include <string>

#include "platform/foundation/Result.h"

// The photo library's error codes. They are the numbers the application's alerts test for (the older
// assets library's codes), so a denied, unavailable or full library reaches the alert meant for it.
namespace photos {

enum PhotosErrorCode : int {
    WriteFailed = -3300,            // a file could not be written
    WriteInvalidData = -3302,       // a resource is missing, unreadable or not a photo or movie the library takes
    WriteDiskSpace = -3305,         // not enough space
    DataUnavailable = -3310,        // the library's folder cannot be used
    AccessUserDenied = -3311,       // the user denied access
    AccessGloballyDenied = -3312,   // access is restricted on this device
};

inline Error photosError(PhotosErrorCode code, std::string message) { return makeError(std::move(message), code); }

// A failed file operation (its code an errno) as the library's error: a full disk, a quota or a file that may
// grow no further is WriteDiskSpace, anything else WriteFailed.
Error photosErrorOfFileFailure(const Error& failure);

}
