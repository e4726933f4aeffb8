// Draws every stock kernel's output for one photo into a labelled grid: zentrix-kernelsheet <photo> <overlay>
// <output.jpg>. Two-input kernels get the overlay as their second picture; the mosaic gets the bundle's tile picture
// and the histogram chart the photo's histogram.

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/MVLib/Lumio/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/LumioHistogramFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInput.h"
#include "src/Classes/MVLib/Lumio/LumioMosaicFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPicture.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/LumioStockKernels.h"
#include "src/Classes/MVLib/Lumio/LumioStockKernelsII.h"

#include <cstdio>

namespace {

Image rendered(const std::string& className, const std::filesystem::path& photo, const std::filesystem::path& overlay)
{
    std::shared_ptr<LumioOutput> filter = LumioFilterRegistry::standard().makeFilter(className);
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    Result<std::shared_ptr<LumioPicture>> source = LumioPicture::withContentsOfURL(photo);
    Result<std::shared_ptr<LumioPicture>> second = LumioPicture::withContentsOfURL(overlay);
    if (!input || !source || !second)
        return {};
    if (auto mosaic = std::dynamic_pointer_cast<LumioMosaicFilter>(filter))
        mosaic->setTileSet("FilterImages/s0005/i0001.jpg");
    std::shared_ptr<LumioOutput> histogram;
    if (className == "LumioHistogramGenerator") {
        filter->forceProcessingAtSize({256, 192});
        histogram = makeLumio<LumioHistogramFilter>(LumioHistogramRGB);
        histogram->addTarget(input);
        input = std::dynamic_pointer_cast<LumioInput>(histogram);
    }
    const bool hasFirstInput = input->nextAvailableTextureIndex() == 1;
    (*source)->addTarget(input);
    if (!hasFirstInput && input->nextAvailableTextureIndex() == 1)
        (*second)->addTarget(input);
    (*second)->processImage();
    runSynchronouslyOnVideoProcessingQueue([] {});
    (*source)->processImage();
    runSynchronouslyOnVideoProcessingQueue([] {});
    return filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zentrix-kernelsheet <photo> <overlay> <output.jpg>\n");
        return 2;
    }
    std::vector<std::string> names = stockKernelClassNames();
    names.insert(names.end(), stockKernelIIClassNames().begin(), stockKernelIIClassNames().end());
    const double cellWidth = 240, cellHeight = 180, labelHeight = 22;
    const int columns = 8;
    const int rows = int(names.size() + 1 + columns - 1) / columns;
    BitmapContext sheet({cellWidth * columns, (cellHeight + labelHeight) * rows}, true);
    sheet.setFillColor(Color::white(0.12));
    sheet.fillRect({0, 0, cellWidth * columns, (cellHeight + labelHeight) * rows});
    const Font font = Font::systemFont(12);
    auto place = [&](size_t index, const Image& image, const std::string& label) {
        const double x = double(index % columns) * cellWidth;
        const double y = double(index / columns) * (cellHeight + labelHeight);
        if (image)
            (void)sheet.drawImage(image, {x + 2, y + 2, cellWidth - 4, cellHeight - 4});
        sheet.drawText(label, {x + 4, y + cellHeight + 2, cellWidth - 8, labelHeight - 4}, font, Color::white(0.9));
    };
    Result<Image> original = Image::withContentsOfFile(argv[1]);
    place(0, original ? *original : Image(), "(the photo)");
    for (size_t i = 0; i < names.size(); ++i) {
        Image image = rendered(names[i], argv[1], argv[2]);
        if (!image)
            std::fprintf(stderr, "zentrix-kernelsheet: %s drew nothing\n", names[i].c_str());
        place(i + 1, image, names[i].substr(5));
    }
    auto jpeg = imageJPEGRepresentation(sheet.makeImage(), 0.8);
    auto written = jpeg ? files::writeAtomically(argv[3], *jpeg) : Result<void>(jpeg.error());
    if (!written) {
        std::fprintf(stderr, "zentrix-kernelsheet: %s\n", written.error().message.c_str());
        return 1;
    }
    return 0;
}
