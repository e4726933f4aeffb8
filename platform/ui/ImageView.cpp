/*
 * Sizes the view to the picture it currently shows: the highlighted variant when highlighted and
 * one is set, otherwise the normal picture.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/TextMetrics.h"

namespace ui {

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(Rect{})
{
    // Only this constructor takes the picture's size as the frame. A null picture leaves the zero
    // frame, and setImage never resizes.
    if (image)
        setFrame({{0, 0}, imagePointSize(*image)});
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::currentImage() const
{
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

Size ImageView::sizeThatFits(Size size) const
{
    auto image = currentImage();
    return image ? imagePointSize(*image) : size;
}

Size ImageView::intrinsicContentSize() const
{
    auto image = currentImage();
    // With no picture the answer is -1 by -1 rather than zero, whereas sizeThatFits gives back the
    // size it was offered.
    return image ? imagePointSize(*image) : Size{-1, -1};
}

}
