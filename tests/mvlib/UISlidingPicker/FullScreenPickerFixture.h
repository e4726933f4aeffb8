/*
 * Fixture for full-screen picker tests. PickerOwner is the delegate: it records thumbnail
 * requests, events and selection totals, answers selection questions with allowSelect, and returns
 * its optional answers unchanged, so a test can leave them unanswered. FullScreenPickerTest puts a
 * 320×32 owner view in the window and makes a picker with that delegate, background loading off
 * and 32×32 cells. showItems builds one group of items, passes it to the picker with the chosen
 * selection, and shows the picker only if it is hidden, so repeated calls just replace the items.
 */
#pragma once
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"

#include "tests/support/UiTest.h"

// An owner that records what the picker asks and tells, answers selection questions as told, and can leave
// the optional answers out.
struct PickerOwner : UIFullScreenPickerDelegate {
    // Stores each requested index, as an int, in the order the picker asked.
    std::vector<int> asked;   // thumbnail questions, in order
    std::vector<std::string> told;
    bool allowSelect = true;
    // Whatever is set here, including nullopt, is returned to the picker as it is.
    std::optional<bool> closeAnswer;   // nullopt: the owner does not answer
    std::optional<bool> removeAnswer;
    struct Totals {
        double duration;
        unsigned photos, videos;
    };
    // One entry is added for each selection update, holding the duration and the photo and video
    // counts.
    std::vector<Totals> totals;

    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker&, unsigned index, int) override
    {
        asked.push_back(int(index));
    }
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker&, unsigned) override { return allowSelect; }
    void fullPickerSelectionDataUpdated(UIFullScreenPicker&, double duration, unsigned photos, unsigned videos) override
    {
        totals.push_back({duration, photos, videos});
    }
    void fullPickerClickedItemAtIndex(UIFullScreenPicker&, unsigned index) override
    {
        told.push_back("clicked " + std::to_string(index));
    }
    void fullPickerDidActionItemAtIndex(UIFullScreenPicker&, unsigned index) override
    {
        told.push_back("action " + std::to_string(index));
    }
    void fullPickerDidRemoveItemAtIndex(UIFullScreenPicker&, unsigned index, UIPickerViewCell*) override
    {
        told.push_back("remove " + std::to_string(index));
    }
    void fullPickerDidHide(UIFullScreenPicker&) override { told.push_back("hidden"); }
    std::optional<bool> fullPickerCloseClicked(UIFullScreenPicker&) override { return closeAnswer; }
    std::optional<bool> fullPickerCanRemoveItemAtIndex(UIFullScreenPicker&, unsigned) override { return removeAnswer; }
};

class FullScreenPickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The picker is shown inside this view, which is placed in the test window.
        owner = std::make_shared<ui::View>(Rect{0, 0, 320, 32});
        window->addSubview(owner);
        picker = UIFullScreenPicker::create();
        picker->setDelegate(delegate);
        picker->setBackgroundLoad(false);
        picker->pickerView().setCellSize({32, 32});
    }
    void TearDown() override
    {
        picker.reset();
        UiTest::TearDown();
    }
    // One group of `count` items (videos at the given indexes, 12.5 s each), shown at once.
    void showItems(int count, std::vector<int> videos = {}, std::vector<int> selected = {})
    {
        auto group = std::make_shared<UIPickerItem>();
        // The group itself is typed as a photo; only its subitems vary.
        group->setType(UIPickerItem::typePhoto);
        std::vector<std::shared_ptr<UIPickerItem>> items;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<UIPickerItem>();
            bool video = std::find(videos.begin(), videos.end(), i) != videos.end();
            item->setType(video ? UIPickerItem::typeVideo : UIPickerItem::typePhoto);
            // Each video lasts 12.5 s, so two selected videos would total 25 s.
            item->setDuration(video ? 12.5 : 0);
            // All items lie in section 0, and the row is the item's position.
            item->setIndexPath(ui::IndexPath{0, i});
            items.push_back(item);
        }
        group->setSubitems(items);
        // Items are set before the picker is shown, so it appears with them already in place.
        picker->setGroupedItems({group}, std::move(selected));
        if (picker->animationState() == UIFullScreenPicker::AnimationState::Hidden)
            picker->showInView(*owner, 0);
        // Advancing by zero lets pending work run before the test goes on.
        advance(0);
    }
    std::shared_ptr<ui::View> owner;
    std::shared_ptr<UIFullScreenPicker> picker;
    // The fixture owns the delegate, and the same shared pointer is handed to the picker in SetUp.
    std::shared_ptr<PickerOwner> delegate = std::make_shared<PickerOwner>();
};
