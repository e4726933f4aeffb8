/*
 * Checks that StoreProductSheet loads only all-digit identifiers, records the ones it loaded, and
 * tells its delegate once when done is called.
 */
#include "platform/services/StoreProductSheet.h"

#include <gtest/gtest.h>

namespace storeproductsheettests {

namespace {
struct ClosingDelegate : StoreProductSheetDelegate {
    int finished = 0;
    void productViewControllerDidFinish(StoreProductSheet&) override { ++finished; }
};
}

TEST(StoreProductSheet, LoadsStoreNumbersRecordsThemAndTellsTheDelegateWhenClosed)
{
    StoreProductSheet::clearRecordsForTesting();
    auto delegate = std::make_shared<ClosingDelegate>();
    StoreProductSheet sheet;
    sheet.setDelegate(delegate);

    std::vector<bool> answers;
    // Only the plain number loads; the empty, mixed and prefixed identifiers each fail. All four
    // answers are in before the vector is read, with no loop run.
    for (const char* identifier : {"284882215", "", "12ab", "id284882215"})
        sheet.loadProductWithIdentifier(identifier, [&](Result<void> loaded) { answers.push_back(loaded.ok()); });
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(StoreProductSheet::loadedIdentifiers(), std::vector<std::string>{"284882215"});

    sheet.done();
    EXPECT_EQ(delegate->finished, 1);
}

}
