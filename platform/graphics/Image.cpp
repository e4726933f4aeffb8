/*
 * Backs Image with a Storage shared by every copy, holding the stored pixel size set when it is
 * made and one source of pixels: a ready bitmap, encoded data, or a decoder function. Copies from
 * withOrientation, resizableWithCapInsets or asTemplate share that Storage, so pixels decoded
 * through one serve all. bitmap() is the only place pixels are made: under the mutex it returns a
 * kept bitmap, a lent one still alive, or a remembered error, and otherwise decodes, checks the
 * size against the header, and keeps the result by the PixelsKept choice.
 */
#include "platform/graphics/Image.h"

#include <mutex>
#include <optional>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/LargestPhoto.h"

struct Image::Storage {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::shared_ptr<const plist::Data> data;
    std::function<Result<Bitmap>()> decoder;   // in place of `data`
    PixelsKept kept = PixelsKept::Always;

    std::mutex mutex;   // guards the three below: the first reader decodes, the others wait for it
    BitmapRef bitmap;
    std::weak_ptr<const Bitmap> lent;   // a decoder's pixels kept only while in use
    // Set after a failed decode, so later calls return the same error at once instead of decoding
    // and logging again.
    std::optional<Error> decodeError;
};

// A scale of zero or below, such as -2, becomes 1, so size() never divides by zero or flips sign.
Image::Image(std::shared_ptr<Storage> storage, ImageOrientation orientation, double scale)
    : m_storage(std::move(storage)), m_orientation(orientation), m_scale(scale > 0 ? scale : 1)
{
}

Image::Image(Bitmap bitmap, ImageOrientation orientation, double scale)
    : Image(std::make_shared<const Bitmap>(std::move(bitmap)), orientation, scale)
{
}

Image::Image(BitmapRef bitmap, ImageOrientation orientation, double scale)
    : m_orientation(orientation), m_scale(scale > 0 ? scale : 1)
{
    // A null BitmapRef leaves m_storage empty, giving the null image rather than a 0 x 0 one.
    if (!bitmap)
        return;
    m_storage = std::make_shared<Storage>();
    m_storage->pixelWidth = bitmap->width;
    m_storage->pixelHeight = bitmap->height;
    m_storage->bitmap = std::move(bitmap);
}

// Decodes eagerly and keeps only the bitmap, so data() of the result is null and bitmap() never
// decodes again.
Result<Image> Image::decode(std::span<const uint8_t> data, double scale, int minimumLongSide)
{
    auto decoded = imagecodec::decode(data, minimumLongSide);
    if (!decoded)
        return decoded.error();
    return Image(std::move(decoded->bitmap), decoded->orientation, scale);
}

Result<Image> Image::withData(plist::Data data, double scale, PixelsKept kept)
{
    auto info = imagecodec::readInfo(data);
    if (!info)
        return info.error();
    if (info->pixelWidth <= 0 || info->pixelHeight <= 0)
        return makeError("image data of no size");
    auto storage = std::make_shared<Storage>();
    storage->pixelWidth = info->pixelWidth;
    storage->pixelHeight = info->pixelHeight;
    storage->data = std::make_shared<const plist::Data>(std::move(data));
    storage->kept = kept;
    return Image(std::move(storage), info->orientation, scale);
}

Result<Image> Image::withContentsOfFile(const std::filesystem::path& path, double scale)
{
    auto data = files::readFile(path, largestPhotoBytes);
    if (!data)
        return data.error();
    auto image = withData(std::move(*data), scale);
    if (!image)
        return makeError(zlog::concat(path.string(), ": ", image.error().message));
    return image;
}

Image Image::withDecoder(int pixelWidth, int pixelHeight, ImageOrientation orientation,
                         std::function<Result<Bitmap>()> decode, PixelsKept kept, double scale)
{
    auto storage = std::make_shared<Storage>();
    storage->pixelWidth = pixelWidth;
    storage->pixelHeight = pixelHeight;
    storage->decoder = std::move(decode);
    storage->kept = kept;
    return Image(std::move(storage), orientation, scale);
}

int Image::pixelWidth() const { return m_storage ? m_storage->pixelWidth : 0; }
int Image::pixelHeight() const { return m_storage ? m_storage->pixelHeight : 0; }

Size Image::size() const
{
    // A 4000 x 3000 bitmap at scale 2 is 2000 x 1500 points, or 1500 x 2000 when the orientation
    // is Left, Right or a diagonal mirror.
    double w = pixelWidth() / m_scale, h = pixelHeight() / m_scale;
    return orientationSwapsAxes(m_orientation) ? Size{h, w} : Size{w, h};
}

Image Image::withOrientation(ImageOrientation orientation, double scale) const
{
    // Shares the storage, so a decode through either image serves both; cap insets and the
    // template flag fall back to their defaults because a new Image is built.
    return Image(m_storage, orientation, scale);
}

Result<BitmapRef> Image::bitmap() const
{
    if (!m_storage)
        return makeError("the image is null");
    std::lock_guard lock(m_storage->mutex);
    if (m_storage->bitmap)
        return m_storage->bitmap;
    // A WhileInUse bitmap comes back only while some caller still holds a reference to it; once
    // all are dropped the weak pointer is expired and the steps below decode anew.
    if (BitmapRef inUse = m_storage->lent.lock())
        return inUse;
    if (m_storage->decodeError)
        return *m_storage->decodeError;
    Result<Bitmap> decoded = makeError("no data");
    if (m_storage->decoder) {
        decoded = m_storage->decoder();
    } else if (Result<DecodedImage> image = imagecodec::decode(*m_storage->data)) {
        decoded = std::move(image->bitmap);
    } else {
        decoded = image.error();
    }
    // pixelWidth() and size() already answered from the header or the decoder's stated size, so
    // pixels of any other size are refused rather than handed out.
    if (decoded && (decoded->width != m_storage->pixelWidth || decoded->height != m_storage->pixelHeight))
        decoded = makeError("image data decoded to another size than its header gives");
    if (!decoded) {
        zlog::warning("image not decoded: ", decoded.error().message);
        m_storage->decodeError = decoded.error();
        return decoded.error();
    }
    auto made = std::make_shared<const Bitmap>(std::move(*decoded));
    // The storage keeps only a weak reference for WhileInUse, so the pixels are freed when the
    // returned BitmapRef and its copies go.
    if (m_storage->kept == PixelsKept::WhileInUse)
        m_storage->lent = made;
    else
        m_storage->bitmap = made;
    return made;
}

std::shared_ptr<const plist::Data> Image::data() const { return m_storage ? m_storage->data : nullptr; }
