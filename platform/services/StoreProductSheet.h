#pragma once
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class StoreProductSheet;

class StoreProductSheetDelegate {
public:
    virtual ~StoreProductSheetDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductSheet&) {}
};

// The store's product page shown inside the application. There is no store here: a product identifier (the
// store's number for an application) loads at once and is recorded; the user (tests, the script driver) closes
// the sheet with done().
class StoreProductSheet {
public:
    void setDelegate(std::weak_ptr<StoreProductSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    // Answers on the calling thread: an identifier that is not a number is an error.
    void loadProductWithIdentifier(const std::string& identifier, const std::function<void(Result<void>)>& completion);
    const std::string& loadedIdentifier() const { return m_loadedIdentifier; }

    void done();

    // Every identifier a sheet loaded in this process, in order.
    static std::vector<std::string> loadedIdentifiers();
    static void clearRecordsForTesting();

private:
    std::weak_ptr<StoreProductSheetDelegate> m_delegate;
    std::string m_loadedIdentifier;
};
