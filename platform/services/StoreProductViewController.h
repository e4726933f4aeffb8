#pragma once
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/app/ViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
}

// The store's product sheet as a screen: presented modally by another screen, it shows the product it loaded
// and a Done button ("store-done"), which closes it through sheet().done(), after which its delegate dismisses
// it.
class StoreProductViewController : public ui::ViewController {
public:
    StoreProductViewController() { setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet); }

    StoreProductSheet& sheet() { return m_sheet; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    StoreProductSheet m_sheet;
    std::shared_ptr<ui::Button> m_done;
    std::shared_ptr<ui::Label> m_product;
};
