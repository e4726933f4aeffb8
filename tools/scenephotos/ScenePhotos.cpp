#include "tools/scenephotos/ScenePhotos.h"

#include "platform/av/simulation/SceneRenderer.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

Result<void> addScenePhotos(PhotoManager& store, int count, int width, int height)
{
    auto group = store.openGroup();
    if (!group)
        return group.error();
    // The sensor lies a quarter turn from the upright picture.
    auto buffer = av::PixelBuffer::create(height, width, av::PixelFormat::BGRA32);
    for (int i = 0; i < count; ++i) {
        av::SceneFrame frame;
        frame.time = 36000 + i * 0.37;
        frame.frameNumber = i;
        av::renderScene(*buffer, frame);
        Bitmap bitmap(buffer->width(), buffer->height());
        for (int y = 0; y < buffer->height(); ++y) {
            const uint8_t* source = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
            uint8_t* target = bitmap.row(y);
            for (int x = 0; x < buffer->width(); ++x, source += 4, target += 4) {
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = 255;
            }
        }
        auto jpeg = imageJPEGRepresentation(Image(std::move(bitmap), ImageOrientation::Right), 0.85);
        if (!jpeg)
            return jpeg.error();
        auto added = store.addPhoto(*jpeg, {{"time", 1.7e9 + i}}, {}, {}, false, *group);
        if (!added)
            return added.error();
    }
    return {};
}
