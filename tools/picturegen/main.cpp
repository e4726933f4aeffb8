// Writes the application's drawn pictures and the filters' pictures into a resources folder:
// zentrix-picturegen <folder>.

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "tools/picturegen/FilterPictures.h"
#include "tools/picturegen/Pictures.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is accepted. Anything else prints the usage and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrix-picturegen <resources folder>\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing.
    std::filesystem::create_directories(folder, error);
    // The static list is copied, so the filter pictures can be appended without touching it.
    std::vector<Picture> pictures = applicationPictures();
    pictures.insert(pictures.end(), filterPictures().begin(), filterPictures().end());
    for (const Picture& picture : pictures) {
        const std::filesystem::path path = folder / picture.fileName;
        // Names such as those under FilterImages/ hold subfolders, so each file's parent folder is
        // created first.
        std::filesystem::create_directories(path.parent_path(), error);
        // Names ending in ".jpg" are encoded as JPEG at quality 0.9, and all others as PNG.
        auto encoded = path.extension() == ".jpg" ? imageJPEGRepresentation(picture.draw(), 0.9)
                                                  : imagePNGRepresentation(picture.draw());
        // An encoding error is carried into the same result as a write error, so one check covers
        // both.
        auto written = encoded ? files::writeAtomically(path, *encoded) : Result<void>(encoded.error());
        if (!written) {
            std::fprintf(stderr, "zentrix-picturegen: %s: %s\n", picture.fileName.c_str(),
                         written.error().message.c_str());
            // The first failure stops the run with exit code 1, and files written before it remain
            // in place.
            return 1;
        }
    }
    return 0;
}
