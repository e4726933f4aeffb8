#pragma once
#include <filesystem>
#include <vector>

// The application's home (its sandbox) and the folders in it. The home is $ZENTRIX_HOME, else
// $XDG_DATA_HOME/zentrix, else ~/.local/share/zentrix; the folders are made on first use.
namespace paths {

std::filesystem::path home();
std::filesystem::path documents();     // home/Documents
std::filesystem::path library();       // home/Library
std::filesystem::path caches();        // home/Library/Caches
std::filesystem::path preferences();   // home/Library/Preferences
std::filesystem::path tmp();           // home/tmp

// The system photo library's folder, not made here: $ZENTRIX_PHOTO_LIBRARY, else "Zentrix" in the user's
// pictures folder ($XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of user-dirs.dirs, else ~/Pictures).
std::filesystem::path photoLibrary();
// The home and the photo library as given (neither made, a link given as either taken as it is): the folders
// beneath which every file is reached without following a link (platform/foundation/Beneath.h).
std::vector<std::filesystem::path> roots();

// Replaces that folder for the rest of the process (tests); empty restores the default.
void setPhotoLibrary(const std::filesystem::path& folder);

// Replaces the home for the rest of the process (tests, the --home option); empty restores the default.
void setHome(const std::filesystem::path& home);

}
