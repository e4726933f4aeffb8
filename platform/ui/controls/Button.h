#pragma once
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <map>
#include <optional>
#include <string>

namespace ui {

// Custom buttons show exactly what they are given; system buttons draw their title and pictures in the tint
// colour and dim while pressed.
enum class ButtonType { Custom, System };

// A control with a title, a picture and a background picture, each chosen by the control state (a state
// without its own value shows the normal state's).
class Button : public Control {
public:
    // How much of its title and picture a disabled button shows, unless it has a look of its own for that state.
    static constexpr double disabledContentAlpha = 0.35;

    explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = {});
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, const Rect& frame = {})
    {
        return std::make_shared<Button>(type, frame);
    }

    ButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, uint32_t state);
    std::optional<std::string> titleForState(uint32_t state) const;
    void setTitleColor(std::optional<Color> color, uint32_t state);
    std::optional<Color> titleColorForState(uint32_t state) const;
    void setTitleShadowColor(std::optional<Color> color, uint32_t state);
    std::optional<Color> titleShadowColorForState(uint32_t state) const;
    void setImage(Image image, uint32_t state);
    Image imageForState(uint32_t state) const;
    void setBackgroundImage(Image image, uint32_t state);
    Image backgroundImageForState(uint32_t state) const;

    // What the button shows in its present state.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::optional<Color> currentTitleShadowColor() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;

    Label& titleLabel() { return *m_titleLabel; }
    const Label& titleLabel() const { return *m_titleLabel; }
    ImageView& imageView() { return *m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    // A soft glow at the centre while pressed.
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouchWhenHighlighted = shows; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(BitmapContext& context, const Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template<typename T>
    static std::optional<T> lookup(const std::map<uint32_t, T>& values, uint32_t state);
    static Image lookupImage(const std::map<uint32_t, Image>& images, uint32_t state);
    void refresh();
    Size contentSize() const;

    ButtonType m_type;
    std::map<uint32_t, std::string> m_titles;
    std::map<uint32_t, Color> m_titleColors;
    std::map<uint32_t, Color> m_titleShadowColors;
    std::map<uint32_t, Image> m_images;
    std::map<uint32_t, Image> m_backgroundImages;
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    bool m_showsTouchWhenHighlighted = false;
};

}
