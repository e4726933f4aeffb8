/*
 * Gives the alert window's root controller a clear, screen-sized view that stretches with the
 * window, answers the rotation questions with one rule, and refits a picture alert when the
 * interface turns. The rule: any orientation on a tablet or when the rotate flag is set, otherwise
 * portrait only.
 */
#include "src/Classes/PZAlertView/PZAlertViewController.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/PZAlertView/PZAlertViewManager.h"
#include "src/Classes/PZAlertView/UICustomSizedAlertView.h"

void PZAlertViewController::loadView()
{
    auto view = std::make_shared<ui::View>(ui::Screen::main().bounds());
    view->setBackgroundColor(Color::clear());
    view->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    setView(view);
}

bool PZAlertViewController::shouldAutorotate() const { return ui::Device::current().isPad() || m_allowRotate; }

uint32_t PZAlertViewController::supportedInterfaceOrientations() const
{
    return ui::Device::current().isPad() || m_allowRotate ? ui::InterfaceOrientationMask::All
                                                          : ui::InterfaceOrientationMask::Portrait;
}

bool PZAlertViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    if (ui::Device::current().isPad() || m_allowRotate)
        return true;
    // Upside-down and unknown count as portrait here, while the mask above names portrait alone.
    return orientation == ui::InterfaceOrientation::Portrait
        || orientation == ui::InterfaceOrientation::PortraitUpsideDown
        || orientation == ui::InterfaceOrientation::Unknown;
}

void PZAlertViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double duration)
{
    auto& subviews = view().subviews();
    if (subviews.empty())
        return;
    // Only the top subview is refitted, and only when it is a picture alert; any other view on top
    // is left as it is.
    auto alert = std::dynamic_pointer_cast<UICustomSizedAlertView>(subviews.back());
    if (!alert)
        return;
    // Resizing and re-centring inside the rotation's own duration keeps the alert in step with the
    // turn.
    ui::animate(duration, [&] {
        alert->sizeToFit();
        PZAlertViewManager::centreOnWholePoints(*alert, view().bounds());
    });
}
