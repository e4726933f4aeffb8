#pragma once
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/app/ViewController.h"

// The store's product sheet as a screen: presented modally by another screen, closed through sheet().done(),
// after which its delegate dismisses it.
class StoreProductViewController : public ui::ViewController {
public:
    StoreProductViewController() { setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet); }

    StoreProductSheet& sheet() { return m_sheet; }

private:
    StoreProductSheet m_sheet;
};
