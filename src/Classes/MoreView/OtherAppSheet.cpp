/*
 * Opens the store sheet for an application entry once the store host is found reachable, or shows
 * an alert instead. The sheet is held in m_sheet until the delegate callback dismisses it and
 * drops it.
 */
#include "src/Classes/MoreView/OtherAppSheet.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/MoreView/OtherAppStore.h"

bool OtherAppSheet::open(const plist::Value& entry, ui::ViewController& presenter)
{
    if (!m_isReachable || !m_isReachable(otherappstore::storeHost)) {
        // A tap that opens nothing and says nothing looks broken: the user is told why.
        m_unreachableAlert = std::make_shared<ui::AlertView>("", localized(otherappstore::unreachableMessage),
                                                             std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
        m_unreachableAlert->show();
        return false;
    }
    m_sheet = otherappstore::makeProductSheet(entry, weak_from_this());
    presenter.presentViewController(m_sheet, true);
    return true;
}

// Dismisses only if the sheet is still presented, then releases it either way.
void OtherAppSheet::productViewControllerDidFinish(StoreProductSheet&)
{
    if (m_sheet && m_sheet->presentingViewController())
        m_sheet->dismissViewController(true);
    m_sheet.reset();
}
