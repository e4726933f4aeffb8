/*
 * Builds the product sheet's screen. loadView makes a white root the size of the main screen, with
 * a Done button and a centred label. viewWillAppear fills the label from the sheet's loaded
 * identifier, and viewDidLayoutSubviews places both views. Done forwards to the sheet, which tells
 * its delegate.
 */
#include "platform/services/StoreProductViewController.h"

#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace {
constexpr double barHeight = 44;
}

void StoreProductViewController::loadView()
{
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    root->setBackgroundColor(Color::white(1));
    root->setAccessibilityIdentifier("store-sheet");
    m_done = ui::Button::create(ui::ButtonType::System);
    m_done->setTitle("Done", ui::ControlState::Normal);
    m_done->titleLabel().setFont(Font::boldSystemFont(17));
    m_done->setAccessibilityIdentifier("store-done");
    root->addSubview(m_done);
    m_product = std::make_shared<ui::Label>();
    m_product->setTextColor(Color::black());
    m_product->setTextAlignment(TextAlignment::Center);
    m_product->setAccessibilityIdentifier("store-product");
    root->addSubview(m_product);
    setView(root);

    // The action holds only a weak reference, so the button it belongs to does not keep this
    // controller alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    m_done->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        // weak_from_this yields a ViewController pointer, so it is cast back to this class to
        // reach m_sheet.
        if (auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock()))
            self->m_sheet.done();
    });
}

void StoreProductViewController::viewWillAppear(bool)
{
    const std::string& product = m_sheet.loadedIdentifier();
    // An empty identifier, as when no load succeeded, shows the unavailable message.
    m_product->setText(product.empty() ? "This product is not available." : "Product " + product);
}

void StoreProductViewController::viewDidLayoutSubviews()
{
    const Rect b = view().bounds();
    // On a 375-point-wide view the button spans x 287 to 367 along the top 44 points; the label is
    // centred vertically with 16 points of margin on each side.
    m_done->setFrame({b.width() - 88, 0, 80, barHeight});
    m_product->setFrame({16, b.height() / 2 - barHeight / 2, b.width() - 32, barHeight});
}
