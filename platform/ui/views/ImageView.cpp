/*
 * Picks, sizes and draws an image view's picture, using the highlighted variant while highlighted
 * if one is set.
 */
#include "platform/ui/views/ImageView.h"

#include "platform/ui/drawing/PictureDrawing.h"

namespace ui {

// Image views ignore touches unless enabled later.
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The view starts at the origin with the picture's size.
ImageView::ImageView(Image image) : ImageView(Rect{{0, 0}, image.size()}) { m_image = std::move(image); }

void ImageView::setImage(Image image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

Image ImageView::currentImage() const
{
    return m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
}

Size ImageView::sizeThatFits(Size size) const
{
    Image image = currentImage();
    // With no picture, the offered size is returned unchanged.
    return image.isNull() ? size : image.size();
}

Size ImageView::intrinsicContentSize() const
{
    Image image = currentImage();
    // -1 by -1 reports no intrinsic size; the constraint solver then keeps the view's current
    // size.
    return image.isNull() ? Size{-1, -1} : image.size();
}

}

namespace ui {

void ImageView::draw(BitmapContext& context, const Rect&)
{
    Image image = currentImage();
    if (!image.isNull())
        drawPicture(context, image, placePicture(image.size(), bounds(), contentMode()), tintColor());
}

}
