/*
 * Fills a store with synthetic scene photos. One group is opened first. Each frame is then
 * rendered into a single reused sideways buffer, turned upright by the Right orientation, encoded
 * as a JPEG at quality 0.85 and added to that group. The first step that fails stops the loop and
 * returns its error.
 */
#include "tools/scenephotos/ScenePhotos.h"

#include "platform/av/media/codec/PixelBufferBitmap.h"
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
        // Render time starts at 36000 and steps 0.37 a photo, so photo 3 renders at 36001.11. The
        // stored "time" property below is separate: 1.7e9 + i.
        frame.time = 36000 + i * 0.37;
        frame.frameNumber = i;
        av::renderScene(*buffer, frame);
        auto jpeg = imageJPEGRepresentation(Image(av::opaqueBitmapFromBGRA(*buffer), ImageOrientation::Right), 0.85);
        if (!jpeg)
            return jpeg.error();
        auto added = store.addPhoto(*jpeg, {{"time", 1.7e9 + i}}, {}, {}, false, *group);
        if (!added)
            return added.error();
    }
    return {};
}
