/*
 * Checks how ZTTurboThumbsRow lays out, shows and selects its cells. Records go in through
 * setThumbInfos and a layout pass places the cells. A recording delegate captures the select and
 * deselect calls that a cell's button press sends back through the row. The iPad case sets the
 * device model and status-bar orientation before each layout, since the shown cell count changes
 * with orientation.
 */
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/TurboPreview/ZTTurboThumbsRow.h"
#include "tests/support/UiTest.h"

namespace ztturbothumbsrowtests {

namespace {

class RecordingRowDelegate : public ZTTurboThumbsRowDelegate {
public:
    // Keeps the raw pointer of each record, so calls can be compared by identity with the records
    // the test passed in.
    void thumbsRowDidSelectThumbWithInfo(ZTTurboThumbsRow&, const std::shared_ptr<ZTThumbInfo>& info) override
    {
        calls.emplace_back("select", info.get());
    }
    void thumbsRowDidDeSelectThumbWithInfo(ZTTurboThumbsRow&, const std::shared_ptr<ZTThumbInfo>& info) override
    {
        calls.emplace_back("deselect", info.get());
    }
    std::vector<std::pair<std::string, ZTThumbInfo*>> calls;
};

// Builds count records whose paths differ only by index; for example, 2 gives /nowhere/0.jpg and
// /nowhere/1.jpg.
std::vector<std::shared_ptr<ZTThumbInfo>> records(int count)
{
    std::vector<std::shared_ptr<ZTThumbInfo>> infos;
    for (int i = 0; i < count; ++i)
        infos.push_back(std::make_shared<ZTThumbInfo>(ZTThumbInfo{"/nowhere/" + std::to_string(i) + ".jpg"}));
    return infos;
}

class TurboThumbsRowTest : public UiTest {};

}

TEST_F(TurboThumbsRowTest, APhoneRowSpacesTwoCellsEvenly)
{
    auto row = ZTTurboThumbsRow::create();
    row->setFrame({0, 0, 375, 200});
    row->setThumbInfos(records(2));
    row->layoutIfNeeded();
    ASSERT_EQ(row->maxCellCount(), 2);
    // Two 180-point cells in 375 points leave (375 - 360) / 3 = 5 for each of the three gaps, so
    // cell 0 sits at x 5 and cell 1 at 5 + 180 + 5 = 190.
    EXPECT_EQ(row->cellAt(0)->frame(), (Rect{5, 5, 180, 180}));
    EXPECT_EQ(row->cellAt(1)->frame(), (Rect{190, 5, 180, 180}));
    EXPECT_EQ(row->cellAt(0)->tag(), 100);
}

TEST_F(TurboThumbsRowTest, AnIPadRowShowsOneCellLessUprightAndHidesCellsWithoutRecords)
{
    ASSERT_TRUE(ui::DeviceModel::find("iPad13,8"));
    ui::DeviceModel::apply(*ui::DeviceModel::find("iPad13,8"));
    auto row = ZTTurboThumbsRow::create();
    row->setFrame({0, 0, 1024, 200});
    row->setThumbInfos(records(3));
    struct Case {
        ui::InterfaceOrientation orientation;
        int64_t shown;
    };
    for (auto [orientation, shown] : std::initializer_list<Case>{{ui::InterfaceOrientation::Portrait, 4},
                                                                 {ui::InterfaceOrientation::LandscapeRight, 5}}) {
        ui::Application::shared().setStatusBarOrientation(orientation);
        row->setNeedsLayout();
        row->layoutIfNeeded();
        EXPECT_EQ(ZTTurboThumbsRow::shownCellCount(), shown);
        // The width left after the cells is split evenly into shown + 1 gaps: portrait with 4
        // shown gives (1024 - 720) / 5 = 60.8, so the last cell is at 60.8 + 3 × 240.8 = 783.2.
        const double gap = (1024 - double(shown) * 180) / double(shown + 1);
        EXPECT_DOUBLE_EQ(row->cellAt(shown - 1)->frame().x(), gap + double(shown - 1) * (180 + gap));
        // Only 3 records were given, so cells 3 and 4 are hidden in both orientations and cells 0
        // to 2 show.
        for (int64_t i = 0; i < 5; ++i)
            EXPECT_EQ(row->cellAt(i)->isHidden(), i >= 3) << i;
    }
    // Puts the shared orientation back, so later tests start in portrait.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(TurboThumbsRowTest, PressingACellTwiceSelectsThenDeselectsItsRecord)
{
    auto delegate = std::make_shared<RecordingRowDelegate>();
    auto row = ZTTurboThumbsRow::create();
    row->setDelegate(delegate);
    const auto infos = records(2);
    row->setThumbInfos(infos);
    // The second press on the same cell undoes the first press's selection, and the record's
    // selected flag ends false.
    row->cellAt(1)->selectionButtonPressed();
    row->cellAt(1)->selectionButtonPressed();
    using Calls = std::vector<std::pair<std::string, ZTThumbInfo*>>;
    EXPECT_EQ(delegate->calls, (Calls{{"select", infos[1].get()}, {"deselect", infos[1].get()}}));
    EXPECT_FALSE(infos[1]->selected);

    // The same record again keeps the cell as it is; another one brings its own mark.
    row->cellAt(0)->setSelected(true);
    row->setThumbInfos(infos);
    EXPECT_TRUE(row->cellAt(0)->selectionButton().isSelected());
    auto marked = std::make_shared<ZTThumbInfo>(ZTThumbInfo{"/nowhere/x.jpg", 0, false});
    row->setThumbInfos({marked});
    EXPECT_FALSE(row->cellAt(0)->selectionButton().isSelected());
    EXPECT_TRUE(row->cellAt(1)->isHidden());
}

}
