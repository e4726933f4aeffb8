#pragma once
#include <filesystem>

// Where a Turbo recording lives on disk: the movie being recorded or kept, the one before it while a join is
// due, the thumbnails, the list of sub-sessions, the record of the frames handed to the photo library and the
// joined movie being made. The file steps its parts share log what failed and go on.
struct TurboRecordingFiles {
    std::filesystem::path current;          // "HighResRecordedFile.mov" in Documents
    std::filesystem::path previous;         // "HighResRecordedFile_Previous.mov"
    std::filesystem::path thumbnails;       // "thumbnails_folder"
    std::filesystem::path subSessionList;   // "LastSubSessionInfosFileName"
    std::filesystem::path savedToLibrary;   // "HighResRecordedFile_SavedToLibrary.plist"
    std::filesystem::path combined;         // "combinedFile.mov" in the temporary folder

    // The files in the application's home.
    static TurboRecordingFiles inHome();
    // The record of the frames of the recording in `movie` handed to the photo library, beside it (a
    // PhotoLibraryRecord: a save done again saves only the frames the library lacks).
    static std::filesystem::path savedToLibraryOf(const std::filesystem::path& movie);
};

namespace turbofiles {

bool exists(const std::filesystem::path& path);
void remove(const std::filesystem::path& path);
// Answers whether it moved.
bool move(const std::filesystem::path& from, const std::filesystem::path& to);

}
