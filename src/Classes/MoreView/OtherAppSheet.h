#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/services/StoreProductSheet.h"

#include <functional>
#include <memory>
#include <string>

// The store sheet of one of the maker's other applications, kept while it is up and let go when it closes.
class OtherAppSheet : public StoreProductSheetDelegate, public std::enable_shared_from_this<OtherAppSheet> {
public:
    explicit OtherAppSheet(std::function<bool(const std::string& hostName)> isReachable)
        : m_isReachable(std::move(isReachable))
    {
    }

    // The sheet of the entry's "appleid", when the store can be reached.
    void open(const plist::Value& entry);
    const std::shared_ptr<StoreProductSheet>& sheet() const { return m_sheet; }

    void productViewControllerDidFinish(StoreProductSheet&) override { m_sheet.reset(); }

private:
    const std::function<bool(const std::string& hostName)> m_isReachable;
    std::shared_ptr<StoreProductSheet> m_sheet;
};
