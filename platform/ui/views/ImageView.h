/*
 * Declares a view holding a picture and a highlighted variant. currentImage chooses between them,
 * and draw, sizeThatFits and intrinsicContentSize all use that choice.
 */
#pragma once
#include "platform/ui/views/View.h"

#include "platform/graphics/Image.h"

namespace ui {

// A picture, or its highlighted variant while highlighted, drawn by the content mode.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(Image image);

    const Image& image() const { return m_image; }
    void setImage(Image image);
    const Image& highlightedImage() const { return m_highlightedImage; }
    // Unlike setImage, this only stores the picture, with no redraw request.
    void setHighlightedImage(Image image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    // Only stores the flag; no redraw is requested here.
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // The picture drawn now.
    Image currentImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(BitmapContext& context, const Rect& rect) override;

private:
    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
};

}
