/*
 * Builds each notice as a new label when it is shown and swaps it into the holder through one
 * helper, so at most one label of each kind hangs there. Hiding passes null, which only takes the
 * old label out.
 */
#include "src/Classes/Capture/CaptureHolderLabels.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Layer.h"
#include "src/Classes/Device/DeviceIdiom.h"

// The held label leaves the holder before the replacement takes its place, so showing twice
// replaces rather than stacks, and a null replacement leaves the slot empty.
void CaptureHolderLabels::show(std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::Label> replacement)
{
    if (label)
        label->removeFromSuperview();
    label = std::move(replacement);
    if (label)
        m_holder->addSubview(label);
}

void CaptureHolderLabels::showNoCameraPermission(bool shown)
{
    if (!shown)
        return show(m_camNoPermLabel, nullptr);
    const double side = 280;
    auto label = std::make_shared<ui::Label>(Rect{0, 0, side, side});
    label->setAccessibilityIdentifier("camNoPermLabel");
    // With all four margins flexible, the 280-point square stays centred when the holder resizes.
    label->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                               | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    label->setText("NO CAMERA PERMISSION\nEnable camera access in device settings for Zentrix");
    // Zero lines lets the two-line text wrap into as many lines as the square needs.
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::white(1));
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::named("TradeGothicLTCom-BdCn20", isPad() ? 24 : 16));
    label->setClipsToBounds(true);
    const Rect holder = m_holder->bounds();
    // The centre is read from the holder's bounds at the moment of showing.
    label->setCenter({holder.midX(), holder.midY()});
    show(m_camNoPermLabel, label);
}

void CaptureHolderLabels::showExposureFocusLock(bool shown)
{
    if (!shown)
        return show(m_aefLabel, nullptr);
    const double h = m_holder->bounds().height();
    // Placed from the holder's height: with a height of 600 on a phone, y is 530, so the label
    // sits 70 points above the bottom; the flexible top and right margins keep it at the lower
    // left as the holder grows.
    auto label = std::make_shared<ui::Label>(isPad() ? Rect{14, h - 130, 120, 20} : Rect{8, h - 70, 80, 20});
    label->setAccessibilityIdentifier("aefLabel");
    label->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleTopMargin);
    label->setText("Ae/f lock");
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::white(1, 0.6));
    label->setBackgroundColor(Color::white(0, 0.5));
    label->setFont(Font::named("TradeGothicLTCom-BdCn20", isPad() ? 18 : 11));
    label->layer().setCornerRadius(10);
    label->layer().setBorderColor(Color::white(1, 0.6));
    label->layer().setBorderWidth(isPad() ? 2 : 1);
    label->setClipsToBounds(true);
    show(m_aefLabel, label);
}
