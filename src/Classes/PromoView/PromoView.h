#pragma once
#include "platform/graphics/Image.h"
#include "platform/ui/views/View.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
}

// What the promotion dialog tells: the number of the area tapped (0 buy, 1 later, 2 exit).
class PromoViewDelegate {
public:
    virtual ~PromoViewDelegate() = default;
    virtual bool respondsToPromoSelectedOption() const { return false; }
    virtual void promoSelectedOption(int /*option*/) {}
};

// A full-screen promotion: a half-dark backdrop with the "promoim.png" picture in the middle, shown at half its
// size, over which three invisible buttons lie. It fades in and out; hiding it after an answer is the caller's.
class PromoView : public ui::View {
public:
    static constexpr double fadeDuration = 0.2;
    static constexpr double buttonHeight = 48;

    // Made invisible; the picture is "promoim.png" unless one is given.
    static std::shared_ptr<PromoView> create(const Rect& frame);
    static std::shared_ptr<PromoView> create(const Rect& frame, const Image& picture);

    void showInView(ui::View& view);
    void hide();

    void setDelegate(std::weak_ptr<PromoViewDelegate> delegate) { m_delegate = std::move(delegate); }
    ui::ImageView& dlgIV() { return *m_dlgIV; }
    ui::Button& buyBtn() { return *m_buyBtn; }
    ui::Button& laterBtn() { return *m_laterBtn; }
    ui::Button& exitBtn() { return *m_exitBtn; }

    explicit PromoView(const Rect& frame);

private:
    void build(const Image& picture);
    std::shared_ptr<ui::Button> addButtonWithFrame(const Rect& frame, int tag);
    void buttonClicked(ui::Button& button);

    std::shared_ptr<ui::ImageView> m_dlgIV;
    std::shared_ptr<ui::Button> m_buyBtn;
    std::shared_ptr<ui::Button> m_laterBtn;
    std::shared_ptr<ui::Button> m_exitBtn;
    std::weak_ptr<PromoViewDelegate> m_delegate;
};
