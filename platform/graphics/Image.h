#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageOrientation.h"

// A picture: a stored bitmap (RGBA8, premultiplied, see Bitmap), how it is turned to be shown, and how many
// pixels make a point. The pixels are shared and never change, so copies are cheap and safe across threads.
// An image made from encoded data keeps the data and decodes its pixels on first use.
class Image {
public:
    Image() = default;   // the null image: no picture at all

    explicit Image(Bitmap bitmap, ImageOrientation orientation = ImageOrientation::Up, double scale = 1);
    Image(BitmapRef bitmap, ImageOrientation orientation, double scale);

    // How long pixels decoded on first use (from data or by a decoder) are kept once made: from then on (a picture
    // drawn again and again), or while a bitmap handed out for them lives, to be made again when asked after that (a
    // picture handed on once, whose hundreds of megabytes should go as soon as it has been read).
    enum class PixelsKept { Always, WhileInUse };

    // Decodes at once, so that damaged data is refused here. `minimumLongSide` allows a smaller decode (JPEG)
    // whose stored longer side still reaches it.
    static Result<Image> decode(std::span<const uint8_t> data, double scale = 1, int minimumLongSide = 0);
    // Reads the header now and the pixels when they are first asked for.
    static Result<Image> withData(plist::Data data, double scale = 1, PixelsKept kept = PixelsKept::Always);
    static Result<Image> withContentsOfFile(const std::filesystem::path& path, double scale = 1);
    // A picture of `pixelWidth` x `pixelHeight` stored pixels which `decode` makes when they are first asked for: a
    // camera's RAW photo, developed only once something draws or encodes it.
    static Image withDecoder(int pixelWidth, int pixelHeight, ImageOrientation orientation,
                             std::function<Result<Bitmap>()> decode, PixelsKept kept = PixelsKept::Always,
                             double scale = 1);

    bool isNull() const { return !m_storage; }
    explicit operator bool() const { return !isNull(); }

    // The stored bitmap's size, before the orientation.
    int pixelWidth() const;
    int pixelHeight() const;
    ImageOrientation orientation() const { return m_orientation; }
    double scale() const { return m_scale; }
    // The shown size in points: turned by the orientation, divided by the scale.
    Size size() const;

    // The same pixels shown another way (no copy).
    Image withOrientation(ImageOrientation orientation, double scale) const;
    Image withOrientation(ImageOrientation orientation) const { return withOrientation(orientation, m_scale); }

    // The stored bitmap, decoded on first use; an error when the kept data turns out damaged.
    Result<BitmapRef> bitmap() const;
    // The encoded data the image was made from, or null for a drawn or a decoder's image.
    std::shared_ptr<const plist::Data> data() const;

    // How views draw the picture. Drawn larger than it is, a resizable picture keeps its cap insets (in points)
    // and stretches the middle; a template picture is drawn as a shape in the tint colour of its view.
    EdgeInsets capInsets() const { return m_capInsets; }
    bool isResizable() const { return m_capInsets != EdgeInsets{}; }
    Image resizableWithCapInsets(EdgeInsets insets) const
    {
        Image copy = *this;
        copy.m_capInsets = insets;
        return copy;
    }
    bool isTemplate() const { return m_template; }
    Image asTemplate(bool isTemplate = true) const
    {
        Image copy = *this;
        copy.m_template = isTemplate;
        return copy;
    }

private:
    struct Storage;
    Image(std::shared_ptr<Storage> storage, ImageOrientation orientation, double scale);

    std::shared_ptr<Storage> m_storage;
    ImageOrientation m_orientation = ImageOrientation::Up;
    double m_scale = 1;
    EdgeInsets m_capInsets;
    bool m_template = false;
};
