// Writes the application's drawn pictures into a resources folder: zentrix-picturegen <folder>.

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "tools/picturegen/Pictures.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrix-picturegen <resources folder>\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const Picture& picture : applicationPictures()) {
        auto png = imagePNGRepresentation(picture.draw());
        auto written = png ? files::writeAtomically(folder / picture.fileName, *png) : Result<void>(png.error());
        if (!written) {
            std::fprintf(stderr, "zentrix-picturegen: %s: %s\n", picture.fileName.c_str(), written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
