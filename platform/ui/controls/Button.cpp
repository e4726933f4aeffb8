/*
 * Implements a button whose title, title colour, shadow colour, image and background image are
 * kept per control state, falling back to the Normal state's value. Every setter and each state
 * change call refresh, which pushes the current state's values into three subviews (background
 * image view, image view and title label), hides the empty ones and sets their fade, then asks for
 * layout. layoutSubviews fills the bounds with the background and centres image and title inside
 * the content insets, image left of title when both show. draw paints an optional glow while
 * highlighted.
 */
#include "platform/ui/controls/Button.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/TextMetrics.h"

#include <algorithm>

namespace ui {

Button::Button(ButtonType type, const Rect& frame)
    : Control(frame),
      m_type(type),
      m_backgroundView(std::make_shared<ImageView>()),
      m_imageView(std::make_shared<ImageView>()),
      m_titleLabel(std::make_shared<Label>())
{
    m_titleLabel->setFont(Font::systemFont(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(1);
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // Runs once so the subviews start hidden or shown to match the empty state maps.
    refresh();
}

template<typename T>
std::optional<T> Button::lookup(const std::map<uint32_t, T>& values, uint32_t state)
{
    // Exact state first, then Normal, else nothing: with only a Normal title, the Highlighted
    // state shows the Normal title.
    if (auto it = values.find(state); it != values.end())
        return it->second;
    if (auto it = values.find(ControlState::Normal); it != values.end())
        return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, uint32_t state)
{
    // An empty optional removes the state's entry, so that state falls back to Normal again.
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(uint32_t state) const { return lookup(m_titles, state); }

void Button::setTitleColor(std::optional<Color> color, uint32_t state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    refresh();
}

std::optional<Color> Button::titleColorForState(uint32_t state) const { return lookup(m_titleColors, state); }

void Button::setTitleShadowColor(std::optional<Color> color, uint32_t state)
{
    if (color)
        m_titleShadowColors[state] = *color;
    else
        m_titleShadowColors.erase(state);
    refresh();
}

std::optional<Color> Button::titleShadowColorForState(uint32_t state) const
{
    return lookup(m_titleShadowColors, state);
}

Image Button::lookupImage(const std::map<uint32_t, Image>& images, uint32_t state)
{
    return lookup(images, state).value_or(Image{});
}

void Button::setImage(Image image, uint32_t state)
{
    // A null image clears the state's entry, as an empty optional does for titles.
    if (!image.isNull())
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    refresh();
}

Image Button::imageForState(uint32_t state) const { return lookupImage(m_images, state); }

void Button::setBackgroundImage(Image image, uint32_t state)
{
    if (!image.isNull())
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    refresh();
}

Image Button::backgroundImageForState(uint32_t state) const { return lookupImage(m_backgroundImages, state); }

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }

Color Button::currentTitleColor() const
{
    if (auto color = titleColorForState(state()))
        return *color;
    // With no colour for the state or for Normal, a system button uses its tint colour and other
    // types white.
    return m_type == ButtonType::System ? tintColor() : Color::white(1);
}

std::optional<Color> Button::currentTitleShadowColor() const { return titleShadowColorForState(state()); }
Image Button::currentImage() const { return imageForState(state()); }
Image Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    Control::stateDidChange();
    // Every state change re-reads all state-keyed values, so highlighting or disabling updates the
    // look at once.
    refresh();
}

void Button::refresh()
{
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(currentTitleColor());
    m_titleLabel->setShadowColor(currentTitleShadowColor());
    m_titleLabel->setHidden(m_titleLabel->text().empty());
    m_imageView->setImage(currentImage());
    m_imageView->setHidden(m_imageView->image().isNull());
    m_backgroundView->setImage(currentBackgroundImage());
    m_backgroundView->setHidden(m_backgroundView->image().isNull());
    // A pressed system button fades its content; a disabled button without a look of its own for that state is
    // drawn dimmed, as the platform's are, so a control out of reach never looks live.
    const bool ownDisabledLook = m_images.count(ControlState::Disabled) || m_titleColors.count(ControlState::Disabled);
    double contentAlpha = 1.0;
    // Highlight is checked first, so a highlighted system button uses 0.2 whether or not it is
    // enabled.
    if (m_type == ButtonType::System && isHighlighted())
        contentAlpha = 0.2;
    else if (!isEnabled() && !ownDisabledLook)
        contentAlpha = disabledContentAlpha;
    // Only title and image fade; the background image keeps full alpha.
    m_titleLabel->setAlpha(contentAlpha);
    m_imageView->setAlpha(contentAlpha);
    setNeedsLayout();
}

Size Button::contentSize() const
{
    Size size;
    // Image and title sit side by side: widths add and the taller height wins, so a 20x20 image
    // and a 60x18 title give 80x20.
    if (const Image& image = m_imageView->image(); !image.isNull()) {
        Size imageSize = image.size();
        size.width += imageSize.width;
        size.height = std::max(size.height, imageSize.height);
    }
    if (!m_titleLabel->text().empty()) {
        Size titleSize = measureText(m_titleLabel->text(), m_titleLabel->font());
        size.width += titleSize.width;
        size.height = std::max(size.height, titleSize.height);
    }
    return size;
}

Size Button::sizeThatFits(Size) const
{
    Size content = contentSize();
    // The content insets pad the result; the proposed size is ignored.
    return {content.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
            content.height + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({}); }

// A rectangle of `size` centred in `area`, shrunk to fit it with its aspect kept.
static Rect fitCentred(Size size, const Rect& area)
{
    // Only a size too big for the area is shrunk, keeping its aspect; one that fits keeps its own
    // size, centred.
    if (size.width > area.width() || size.height > area.height())
        return rectWithAspectRatioInsideRect(size, area);
    return {area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
}

static Rect offsetByInsets(const Rect& rect, const EdgeInsets& insets)
{
    // Insets shift the rect rather than shrink it: left 10 and right 0 move it 5 points right.
    return rect.offsetBy((insets.left - insets.right) / 2, (insets.top - insets.bottom) / 2);
}

void Button::layoutSubviews()
{
    Control::layoutSubviews();
    m_backgroundView->setFrame(bounds());
    // The background fills the whole bounds; image and title are placed inside the content insets.
    Rect content = bounds().inset(m_contentEdgeInsets);
    bool hasImage = !m_imageView->image().isNull();
    bool hasTitle = !m_titleLabel->text().empty();
    Size imageSize = hasImage ? m_imageView->image().size() : Size{};
    Size titleSize = hasTitle ? measureText(m_titleLabel->text(), m_titleLabel->font()) : Size{};
    if (hasImage && !hasTitle) {
        m_imageView->setFrame(fitCentred(imageSize, content.inset(m_imageEdgeInsets)));
        return;
    }
    if (!hasImage) {
        // A title alone is clipped to the content area, then centred and shifted by the title
        // insets.
        titleSize.width = std::min(titleSize.width, content.width());
        titleSize.height = std::min(titleSize.height, content.height());
        m_titleLabel->setFrame(offsetByInsets(fitCentred(titleSize, content), m_titleEdgeInsets));
        return;
    }
    // Image and title are centred as a pair: a 20-wide image and a 60-wide title in content with
    // midX 100 put the image at x 60 and the title at 80.
    double total = imageSize.width + titleSize.width;
    double x = content.midX() - total / 2;
    m_imageView->setFrame(offsetByInsets({x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height},
                                         m_imageEdgeInsets));
    m_titleLabel->setFrame(
        offsetByInsets({x + imageSize.width, content.midY() - titleSize.height / 2, titleSize.width, titleSize.height},
                       m_titleEdgeInsets));
}

}

namespace ui {

void Button::draw(BitmapContext& context, const Rect&)
{
    if (!m_showsTouchWhenHighlighted || !isHighlighted())
        return;
    Point centre = bounds().center();
    context.saveState();
    context.beginPath();
    // The clip reaches 10 points past the bounds on each side; the gradient fades from nearly
    // opaque white at the centre to clear at radius 20.
    context.addEllipseInRect(bounds().insetBy(-10, -10));
    context.clip();
    context.drawRadialGradient({{0, Color::white(1, 0.9)}, {1, Color::white(1, 0)}}, centre, 0, centre, 20);
    context.restoreState();
}

}
