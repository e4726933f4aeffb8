#include "src/Classes/Export/RawFrameSource.h"

#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <cmath>

Result<RawFrameSource::Frame> RawFrameSource::frame(const uint8_t* bytes, int width, int height)
{
    auto frame = width > 0
        ? av::PixelBuffer::createWithBytes(width, height, av::PixelFormat::BGRA32, bytes, size_t(width) * 4)
        : nullptr;
    if (!frame)
        return makeError("an empty raw frame");
    // Times count from the first raw frame: a clock's own epoch would open the movie with a gap of years.
    const double now = dispatch::RunLoop::main().now();
    if (!m_firstRawFrameClock)
        m_firstRawFrameClock = now;
    const MediaTime time = MediaTime::make(int64_t(std::trunc((now - *m_firstRawFrameClock) * 1000.0)), 1000);
    return Frame{Image(av::opaqueBitmapFromBGRA(*frame)), time};
}

std::shared_ptr<av::PixelBuffer> RawFrameSource::pixelBufferFromImage(const Image& image, Size size)
{
    const int width = int(size.width), height = int(size.height);
    if (width <= 0 || height <= 0)
        return nullptr;
    Result<BitmapRef> stored = image.bitmap();
    if (!stored)
        return nullptr;
    const Bitmap& picture = **stored;
    Bitmap canvas(width, height);
    const int columns = std::min(width, picture.width);
    for (int y = 0; y < std::min(height, picture.height); ++y)
        std::copy_n(picture.row(y), size_t(columns) * 4, canvas.row(y));
    // No alpha: every pixel shows, the picture's colours as they stand over black.
    for (size_t i = 3; i < canvas.pixels.size(); i += 4)
        canvas.pixels[i] = 255;
    return av::bgraPixelBufferFromBitmap(canvas);
}
