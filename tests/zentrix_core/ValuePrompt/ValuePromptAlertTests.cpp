/*
 * Tests the value-prompt alert as a user would drive it. Each test builds a prompt through a
 * factory, then passes it through the fixture's show, which shows it and forces layout so that
 * frames and table cells can be read straight away. Tests then inject taps, typing, device
 * rotations and backgrounding, and check field length limits, secure flags, cell contents,
 * geometry, keyboard handling and dismissal. Button clicks reach a shared Answers delegate, so a
 * test can check which indices were reported or that none were.
 */
#include "src/Classes/ValuePrompt/ValuePromptAlert.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/events/EventInjector.h"
#include "tests/support/UiTest.h"

#include <string>

namespace valuepromptalerttests {

using namespace ui;

namespace {

// Records each reported button index in the order of arrival, so tests can compare the whole
// sequence or just its length.
struct Answers : AlertPanelViewDelegate {
    std::vector<int> clicked;
    void alertPanelViewClickedButtonAtIndex(AlertPanelView&, int index) override { clicked.push_back(index); }
};

class ValuePrompt : public UiTest {
protected:
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    // Lays the prompt out right after showing it, so geometry and cells are settled before the
    // test reads them; returns the same pointer so it can wrap a create call.
    std::shared_ptr<ValuePromptAlert> show(std::shared_ptr<ValuePromptAlert> prompt)
    {
        prompt->show();
        prompt->layoutIfNeeded();
        return prompt;
    }
};

}

// Plain entry stops at 35 characters: typing 40 keeps 35. With 30 already present, a 6-character
// insert would make 36 and is refused entirely, not cut to 5, while a 5-character insert reaches
// exactly 35. Once the prompt is secure the cap no longer applies.
TEST_F(ValuePrompt, TypingStopsAt35CharactersUnlessSecure)
{
    auto prompt = show(ValuePromptAlert::create("Name", answers, "Cancel", "OK"));
    TextField& field = prompt->plainTextField();
    ASSERT_TRUE(EventInjector::tap(field));
    ASSERT_TRUE(EventInjector::typeText(std::string(40, 'a')));
    EXPECT_EQ(field.text().size(), 35u);
    field.setText(std::string(30, 'b'));
    EXPECT_FALSE(field.insertText("123456"));   // 36: refused whole
    EXPECT_TRUE(field.insertText("12345"));

    prompt->setShouldSecure(true);
    EXPECT_TRUE(field.insertText(std::string(100, 'c')));
}

// The flag is read only when a field is built. The plain field already exists after show, so it
// keeps true; the secret field is first built after the change and takes false.
TEST_F(ValuePrompt, FieldsTakeTheSecureFlagWhenTheyAreMade)
{
    auto prompt = show(ValuePromptAlert::createNumberPrompt("ISO", answers, "32 - 3200", true));
    prompt->setShouldSecure(false);
    EXPECT_TRUE(prompt->plainTextField().isSecureTextEntry());     // made by the table, before the change
    EXPECT_FALSE(prompt->secretTextField().isSecureTextEntry());   // made now
}

TEST_F(ValuePrompt, TheSecondFieldShowsUnlessSecureWithoutAPlaceholder)
{
    // Runs once per secure value. A number prompt has no buttons, is marked forLock, and its first
    // cell holds the two strips plus one field when secure or two fields otherwise.
    for (bool secure : {true, false}) {
        auto prompt = show(ValuePromptAlert::createNumberPrompt("ISO", answers, "32 - 3200", secure));
        EXPECT_EQ(prompt->numberOfButtons(), 0);
        EXPECT_TRUE(prompt->forLock());
        TableViewCell* cell = prompt->tableView().cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        auto& subviews = cell->contentView().subviews();
        ASSERT_EQ(subviews.size(), secure ? 3u : 4u) << secure;       // two strips, then the fields
        EXPECT_EQ(subviews[0]->backgroundColor(), Color::white(1));   // the lock prompt's white strips
        EXPECT_EQ(subviews[2]->frame(), (Rect{6, 0, 118, 28}));
        EXPECT_EQ(cell->contentView().frame().x(), 0);   // no indentation although the table edits
        // Dismissing with index -1 and no animation clears the prompt before the next pass builds
        // another.
        prompt->dismissWithClickedButtonIndex(-1, false);
    }
}

// Portrait places the prompt at (160, 134) with a 56-high table. A landscape device rotation gives
// a landscape-right status bar and, after the run loop drains, a 28-high table centred at (240,
// 74). Another device model moves the centre to (280, 84).
TEST_F(ValuePrompt, LayoutFollowsTheOrientation)
{
    auto prompt = show(ValuePromptAlert::create("Title", answers, "Cancel", "OK", "First", "Second"));
    EXPECT_EQ(prompt->center(), (Point{160, 134}));
    EXPECT_EQ(prompt->tableView().frame(), (Rect{12, 51, 260, 56}));
    Rect title = prompt->titleLabel().frame();
    EXPECT_EQ(title.y(), 16);   // the package's 20, moved up by 4

    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    // The new layout is read only after queued main-thread work has run.
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(prompt->tableView().frame(), (Rect{12, 47, 260, 28}));
    EXPECT_EQ(prompt->center(), (Point{240, 74}));

    DeviceModel::apply(*DeviceModel::find("iPhone5,1"));
    prompt->setNeedsLayout();
    prompt->layoutIfNeeded();
    EXPECT_EQ(prompt->center(), (Point{280, 84}));
    // Returns to portrait so later tests start in the default orientation.
    EventInjector::rotateDevice(DeviceOrientation::Portrait);
}

// Pressing OK takes the keyboard from the field and reports index 1.
TEST_F(ValuePrompt, ButtonsTakeTheKeyboardAwayAndBackgroundClosesOnlyWhenAsked)
{
    auto prompt = show(ValuePromptAlert::create("Title", answers, "Cancel", "OK"));
    ASSERT_TRUE(EventInjector::tap(prompt->plainTextField()));
    ASSERT_TRUE(prompt->plainTextField().isFirstResponder());
    ASSERT_TRUE(EventInjector::pressButton("OK"));
    EXPECT_FALSE(prompt->plainTextField().isFirstResponder());
    EXPECT_EQ(answers->clicked, (std::vector<int>{1}));
    advance(1);

    auto& app = Application::shared();
    auto stays = show(ValuePromptAlert::create("Stays", answers, "Cancel", "OK"));
    auto goes = show(ValuePromptAlert::create("Goes", answers, "Cancel", "OK"));
    // Only this prompt opts in, so backgrounding must hide it and leave the other on screen.
    goes->setAutoDismiss(true);
    app.sendToBackground();
    EXPECT_FALSE(goes->isVisible());
    EXPECT_TRUE(stays->isVisible());
    EXPECT_EQ(answers->clicked.size(), 1u);   // no button was told
}

// Creating a prompt, even unshown, switches orientation notifications on, and destroying it at the
// end of the inner scope switches them off again.
TEST_F(ValuePrompt, EachPromptKeepsOrientationNotificationsOnForItsLife)
{
    auto& device = Device::current();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    {
        auto prompt = ValuePromptAlert::create("Title", answers, "Cancel", "OK");
        EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    }
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
}

}
