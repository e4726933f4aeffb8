/*
 * Builds a full-frame dimmed view with a centred picture at half the image's size and three tagged
 * transparent buttons over the picture's lower part. create makes the view and calls build, which
 * leaves both the view and the picture at alpha zero. showInView adds the view and fades both in;
 * hide fades both out, then removes the view. A press passes the button's tag (0, 1 or 2) to the
 * delegate, but only when the delegate says it responds.
 */
#include "src/Classes/PromoView/PromoView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ViewAnimation.h"

PromoView::PromoView(const Rect& frame) : ui::View(frame) {}

std::shared_ptr<PromoView> PromoView::create(const Rect& frame) { return create(frame, ui::imageNamed("promoim.png")); }

std::shared_ptr<PromoView> PromoView::create(const Rect& frame, const Image& picture)
{
    auto view = std::make_shared<PromoView>(frame);
    view->build(picture);
    return view;
}

void PromoView::build(const Image& picture)
{
    setUserInteractionEnabled(true);
    setBackgroundColor(Color::white(0, 0.5));
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // Half the image's size, so e.g. a 640x960 image gives a 320x480 picture.
    const double width = picture.size().width / 2;
    const double height = picture.size().height / 2;
    m_dlgIV = std::make_shared<ui::ImageView>(Rect{0, 0, width, height});
    m_dlgIV->setImage(picture);
    m_dlgIV->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_dlgIV->setBackgroundColor(Color::clear());
    m_dlgIV->setUserInteractionEnabled(true);
    // Flexible margins keep the picture's size and centre it as the backdrop resizes.
    m_dlgIV->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                                 | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    m_dlgIV->setCenter({frame().width() / 2, frame().height() / 2});
    addSubview(m_dlgIV);

    // The lowest area ends 10 points above the picture's edge, 2 points between neighbours.
    m_buyBtn = addButtonWithFrame({0, height - 158, width, buttonHeight}, 0);
    // Each button spans the picture's width and starts 158, 108 or 58 points above its bottom;
    // e.g. with height 480 the tops are at 322, 372 and 422, and the last ends at 470.
    m_laterBtn = addButtonWithFrame({0, height - 108, width, buttonHeight}, 1);
    m_exitBtn = addButtonWithFrame({0, height - 58, width, buttonHeight}, 2);
    m_buyBtn->setAccessibilityIdentifier("promo-buy");
    m_laterBtn->setAccessibilityIdentifier("promo-later");
    m_exitBtn->setAccessibilityIdentifier("promo-exit");

    // Starts invisible; showInView brings it in.
    setAlpha(0);
    m_dlgIV->setAlpha(0);
}

std::shared_ptr<ui::Button> PromoView::addButtonWithFrame(const Rect& frame, int tag)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setExclusiveTouch(true);
    button->setShowsTouchWhenHighlighted(true);
    button->setTag(tag);
    // The buttons live inside the picture and hold only a weak pointer, so they do not keep the
    // dialog alive; the action casts the pointer back to PromoView.
    std::weak_ptr<ui::View> weak = weak_from_this();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto dialog = std::static_pointer_cast<PromoView>(weak.lock()))
            dialog->buttonClicked(static_cast<ui::Button&>(sender));
    });
    m_dlgIV->addSubview(button);
    return button;
}

void PromoView::buttonClicked(ui::Button& button)
{
    std::shared_ptr<PromoViewDelegate> delegate = m_delegate.lock();
    // The option number is the tag that build gave the button.
    if (delegate && delegate->respondsToPromoSelectedOption())
        delegate->promoSelectedOption(button.tag());
}

void PromoView::showInView(ui::View& view)
{
    // The animation blocks hold this strong pointer, which keeps the view alive until the fade
    // ends even if the caller drops it.
    auto self = std::static_pointer_cast<PromoView>(shared_from_this());
    view.addSubview(self);
    ui::animate(
        fadeDuration,
        [self] {
            self->setAlpha(1);
            self->m_dlgIV->setAlpha(1);
        },
        [self](bool) {});
}

void PromoView::hide()
{
    auto self = std::static_pointer_cast<PromoView>(shared_from_this());
    // Removal waits for the fade-out's completion.
    ui::animate(
        fadeDuration,
        [self] {
            self->setAlpha(0);
            self->m_dlgIV->setAlpha(0);
        },
        [self](bool) { self->removeFromSuperview(); });
}
