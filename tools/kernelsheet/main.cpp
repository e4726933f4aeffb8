// Draws every stock kernel's output for one photo into a labelled grid: zentrix-kernelsheet <photo> <overlay>
// <output.jpg>. Two-input blends get the overlay as their second picture; what the other kernels are fed is in
// KernelTile.

#include "src/Classes/MVLib/Lumio/Core/LumioStockKernels.h"
#include "src/Classes/MVLib/Lumio/Core/LumioStockKernelsII.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/kernelsheet/KernelTile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zentrix-kernelsheet <photo> <overlay> <output.jpg>\n");
        return 2;
    }
    std::vector<std::string> names = stockKernelClassNames();
    names.insert(names.end(), stockKernelIIClassNames().begin(), stockKernelIIClassNames().end());
    ContactSheet sheet(names.size() + 1);
    Result<Image> photo = Image::withContentsOfFile(argv[1]);
    Result<Image> overlay = Image::withContentsOfFile(argv[2]);
    const KernelSheetSources sources{photo ? *photo : Image(), overlay ? *overlay : Image()};
    sheet.place(0, sources.photo, "(the photo)");
    for (size_t i = 0; i < names.size(); ++i) {
        Image image = kernelTile(names[i], sources);
        if (!image)
            std::fprintf(stderr, "zentrix-kernelsheet: %s drew nothing\n", names[i].c_str());
        sheet.place(i + 1, image, names[i].substr(5));
    }
    auto written = sheet.writeJPEG(argv[3]);
    if (!written) {
        std::fprintf(stderr, "zentrix-kernelsheet: %s\n", written.error().message.c_str());
        return 1;
    }
    return 0;
}
