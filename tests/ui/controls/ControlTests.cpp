/*
 * Drives buttons, sliders, switches, segmented controls and text fields placed in the fixture's
 * window with EventInjector touches, taps, drags and typed text. The `Controls` fixture's `record`
 * adds an action that appends a name to `events` for one control event, so a test checks which
 * events fired, and in what order, by comparing that vector. The assertions cover per-state
 * fallback of titles and colours, touch tracking turned into control events, hit-testing past
 * disabled or covered controls, value clamping and text edits a delegate may refuse.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/events/EventInjector.h"

#include <string>
#include <vector>

namespace controltests {

using namespace ui;

namespace {

class Controls : public UiTest {
protected:
    // Puts the control in the window so injected touches can reach it by hit-testing, and returns
    // the same pointer so creation and placement fit on one line.
    template<typename T>
    std::shared_ptr<T> add(std::shared_ptr<T> control)
    {
        window->addSubview(control);
        return control;
    }
    std::vector<std::string> events;
    // `name` is captured by value because the action outlives this call; `this` is captured so
    // each firing appends to the fixture's own `events`.
    void record(Control& control, uint32_t event, std::string name)
    {
        control.addAction(event, [this, name](Control&) { events.push_back(name); });
    }
};

}

// A state without its own value falls back to the Normal one: highlighted has a title, selected
// has only a colour, so its title falls back to "Normal"; selected and disabled together have no
// colour of their own, so the colour falls back past the Selected black to the Normal default
// white.
TEST_F(Controls, AStateWithoutItsOwnValueShowsTheNormalOne)
{
    auto button = Button::create();
    button->setTitle("Normal", ControlState::Normal);
    button->setTitle("Pressed", ControlState::Highlighted);
    button->setTitleColor(Color::black(), ControlState::Selected);
    EXPECT_EQ(button->currentTitle(), "Normal");
    EXPECT_EQ(button->currentTitleColor(), Color::white(1));   // a custom button's own default
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Pressed");
    EXPECT_EQ(button->titleLabel().text(), "Pressed");
    button->setHighlighted(false);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Normal");
    EXPECT_EQ(button->currentTitleColor(), Color::black());
    button->setEnabled(false);   // selected and disabled: no value of its own
    EXPECT_EQ(button->currentTitleColor(), Color::white(1));
    EXPECT_EQ(Button::create(ButtonType::System)->currentTitleColor(), systemBlueColor());
}

TEST_F(Controls, TouchesTurnIntoControlEvents)
{
    auto button = add(Button::create(ButtonType::Custom, Rect{100, 100, 80, 40}));
    record(*button, ControlEvent::TouchDown, "down");
    record(*button, ControlEvent::TouchDragExit, "exit");
    record(*button, ControlEvent::TouchUpInside, "up inside");
    record(*button, ControlEvent::TouchUpOutside, "up outside");
    // The button spans 100 to 180 and 100 to 140, so (140, 120) is its centre.
    int finger = EventInjector::touchDown({140, 120});
    EXPECT_TRUE(button->isHighlighted());
    // At y 400 the finger has left the button, firing TouchDragExit and clearing the highlight, so
    // the lift gives TouchUpOutside; the tap after it then gives "down" and "up inside".
    EventInjector::touchMove(finger, {140, 400});   // far beyond the drag margin
    EXPECT_FALSE(button->isHighlighted());
    EventInjector::touchUp(finger);
    ASSERT_TRUE(EventInjector::tap(*button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "up outside", "down", "up inside"}));
}

// A disabled button takes no touch: hit-testing passes the tap to its superview, which counts one
// `touchesEnded`, and no TouchUpInside fires.
TEST_F(Controls, ADisabledButtonHandsItsTouchesToItsSuperview)
{
    struct Catcher : View {
        int touches = 0;
        void touchesEnded(const Touches&) override { ++touches; }
    };
    auto catcher = std::make_shared<Catcher>();
    catcher->setFrame({0, 0, 300, 300});
    window->addSubview(catcher);
    auto button = Button::create(ButtonType::Custom, Rect{10, 10, 80, 40});
    catcher->addSubview(button);
    record(*button, ControlEvent::TouchUpInside, "pressed");
    button->setEnabled(false);
    ASSERT_TRUE(EventInjector::tap(*button));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(catcher->touches, 1);
}

// A tap that cannot reach its button says what lies over it, named where it has a name.
TEST_F(Controls, ATapOnACoveredButtonNamesWhatCoversIt)
{
    auto button = add(Button::create(ButtonType::Custom, Rect{100, 100, 80, 40}));
    record(*button, ControlEvent::TouchUpInside, "pressed");
    auto cover = std::make_shared<View>(Rect{0, 0, 300, 300});
    window->addSubview(cover);
    auto inner = std::make_shared<View>(Rect{0, 0, 300, 300});
    cover->addSubview(inner);
    // The tap fails with an error instead of landing on the button; the unnamed cover is described
    // by its type, and once given an accessibility identifier it is named by that, though the
    // unnamed `inner` lies on top of it.
    Result<void> unnamed = EventInjector::tap(*button);
    ASSERT_FALSE(unnamed);
    EXPECT_NE(unnamed.error().message.find("covered by a ui::View"), std::string::npos) << unnamed.error().message;
    cover->setAccessibilityIdentifier("cover");
    Result<void> named = EventInjector::tap(*button);
    ASSERT_FALSE(named);
    EXPECT_NE(named.error().message.find("covered by \"cover\""), std::string::npos) << named.error().message;
    EXPECT_TRUE(events.empty());
}

TEST_F(Controls, SliderSwitchAndSegmentsReportValueChanges)
{
    auto slider = add(std::make_shared<Slider>(Rect{20, 100, 228, 31}));
    slider->setMinimumValue(3000);
    slider->setMaximumValue(8000);
    slider->setValue(3000);
    record(*slider, ControlEvent::ValueChanged, "slider");
    // The track runs from x 14 to 214 within the slider: dragging the thumb from its start to the middle.
    ASSERT_TRUE(EventInjector::drag(*slider, {14, 15}, {114, 15}));
    // The track is 200 points long and the drag covers 100 of them, half the 3000 to 8000 range:
    // 3000 + 0.5 × 5000 = 5500.
    EXPECT_NEAR(slider->value(), 5500, 1e-9);
    slider->setValue(9000);
    // Values above the maximum are clamped to 8000.
    EXPECT_EQ(slider->value(), 8000);

    auto toggle = add(std::make_shared<Switch>(Rect{20, 200, 15, 15}));
    // The requested 15 by 15 frame is replaced by `Switch::size`.
    EXPECT_EQ(toggle->frame().size, Switch::size);   // keeps its own size
    record(*toggle, ControlEvent::ValueChanged, "switch");
    ASSERT_TRUE(EventInjector::tap(*toggle));
    EXPECT_TRUE(toggle->isOn());

    auto segments = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"16:9", "4:3", "Full"}));
    segments->setFrame({20, 300, 300, 32});
    record(*segments, ControlEvent::ValueChanged, "segments");
    // The control runs from x 20 to 320, so x 270 is 250 points in, within the last third, and y
    // 316 is its vertical middle; that selects index 2.
    int finger = EventInjector::touchDown({270, 316});
    EventInjector::touchUp(finger);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "segments");
    EXPECT_EQ(std::count(events.begin(), events.end(), "switch"), 1);
    // A drag may report several value changes, so the slider is checked for at least one, the
    // single tap on the switch for exactly one.
    EXPECT_GE(std::count(events.begin(), events.end(), "slider"), 1);
}

TEST_F(Controls, TextFieldsAskTheirDelegateBeforeEachChange)
{
    // A change is allowed only if the resulting length in UTF-16 units, current plus inserted
    // minus replaced, stays at 3 or less.
    struct Limit : TextFieldDelegate {
        std::vector<std::string> calls;
        bool textFieldShouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override
        {
            return utf16Length(field.text()) + utf16Length(text) - range.length <= 3;
        }
        void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
        void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
    };
    auto limit = std::make_shared<Limit>();
    auto field = add(std::make_shared<TextField>(Rect{20, 100, 200, 30}));
    field->setDelegate(limit);
    // Typing fails while no field is first responder.
    EXPECT_FALSE(EventInjector::typeText("x"));   // nothing is being edited yet
    ASSERT_TRUE(EventInjector::tap(*field));
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(EventInjector::typeText("é1234"));
    // Each character is checked on its own: "é", "1" and "2" bring the length to 3, then "3" and
    // "4" would make it 4 and are refused.
    EXPECT_EQ(field->text(), "é12");
    // Inserting "ab" would give 3 + 2 − 0 = 5, so the paste is refused whole rather than cut to
    // fit.
    EXPECT_FALSE(field->replaceCharacters({0, 0}, "ab"));   // the whole paste is refused
    EXPECT_TRUE(field->replaceCharacters({0, 1}, "e"));
    EXPECT_TRUE(field->deleteBackward());
    // Replacing one unit with "e" keeps the length at 3, giving "e12"; deleting backward removes
    // the last character.
    EXPECT_EQ(field->text(), "e1");
    field->setSecureTextEntry(true);
    // Secure entry shows one bullet per character of "e1".
    EXPECT_EQ(field->displayedText(), "\u2022\u2022");
    field->resignFirstResponder();
    EXPECT_EQ(limit->calls, (std::vector<std::string>{"begin", "end"}));
}

}
