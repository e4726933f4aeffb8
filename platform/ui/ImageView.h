/*
 * Declares the image view: a view holding a normal picture, a highlighted picture and a
 * highlighted flag, which draws whichever picture currentImage picks. That picture also decides
 * the view's size through sizeThatFits and intrinsicContentSize.
 */
#pragma once
#include "platform/ui/View.h"

#include <memory>

class Image;

namespace ui {

// A picture, or its highlighted variant while highlighted, drawn by the content mode.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    // Neither this setter nor setHighlighted asks for a redraw; only setImage does.
    void setHighlightedImage(std::shared_ptr<Image> image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // The picture drawn now.
    std::shared_ptr<Image> currentImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(DrawContext& context, const Rect& rect) override;

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    // Selects the highlighted picture only when one is set; highlighted with none set still draws
    // m_image.
    bool m_highlighted = false;
};

}
