#pragma once
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/foundation/Paths.h"

namespace fuzzsupport {

// The scratch home of a harness of stored folders, set up as the application's start sets up its folders: the
// process's home, with the photo library in it. The rooted helper (platform/foundation/Beneath.h) then follows no
// link beneath either, as in the application; a folder that is neither would be taken as a person's path, its links
// followed, and the harness would try a reader the application never runs. Made once a process.
inline const std::filesystem::path& applicationHome()
{
    static const std::filesystem::path home = [] {
        const std::filesystem::path made = fastScratchFolder() / "home";
        paths::setHome(made);
        paths::setPhotoLibrary(made / "Pictures/Zentrix");
        return made;
    }();
    return home;
}

// The photo library of that home.
inline std::filesystem::path applicationPhotoLibrary()
{
    (void)applicationHome();
    return paths::photoLibrary();
}

}
