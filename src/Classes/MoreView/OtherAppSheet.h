#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/services/StoreProductViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class AlertView;
class ViewController;
}

// The store sheet of one of the maker's other applications, presented over the screen that opened it, kept
// while it is up and dismissed when the user closes it.
class OtherAppSheet : public StoreProductSheetDelegate, public std::enable_shared_from_this<OtherAppSheet> {
public:
    explicit OtherAppSheet(std::function<bool(const std::string& hostName)> isReachable)
        : m_isReachable(std::move(isReachable))
    {
    }

    // Presents the sheet of the entry's "appleid" over `presenter` at once, without waiting for its load; when
    // the store cannot be reached an alert says so and nothing opens. Answers whether the sheet opened.
    bool open(const plist::Value& entry, ui::ViewController& presenter);
    const std::shared_ptr<StoreProductViewController>& sheet() const { return m_sheet; }
    const std::shared_ptr<ui::AlertView>& unreachableAlert() const { return m_unreachableAlert; }

    void productViewControllerDidFinish(StoreProductSheet&) override;

private:
    const std::function<bool(const std::string& hostName)> m_isReachable;
    std::shared_ptr<StoreProductViewController> m_sheet;
    std::shared_ptr<ui::AlertView> m_unreachableAlert;
};
