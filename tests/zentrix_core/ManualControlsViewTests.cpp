/*
 * Drives the manual controls panel against a simulated back camera. The tests cover reading the
 * device into sliders and titles, values typed through a prompt, white balance and lock behaviour,
 * and camera changes that arrive from another thread. They also cover the capture screen's manual
 * button, which creates, shows, places and reflects the panel. SetUp builds a window, a camera and
 * a panel wired to a counting delegate, then refreshes the panel from the camera so every test
 * starts with the panel mirroring the device. Helpers read a control's button title and simulate
 * typing into the value prompt followed by Cancel or Ok.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/ValuePrompt/ValuePromptAlert.h"
#include "src/ManualControlsView.h"

#include <cmath>
#include <thread>

namespace manualcontrolsviewtests {

namespace {

// Counts delegate callbacks, so a test can tell whether an action reached the camera (updates) or
// flipped the tap lock (locks) without inspecting the panel.
struct RecordingPanelDelegate : ManualControlsViewDelegate {
    int updates = 0;
    int locks = 0;
    void manualContrlDidUpdateValues(ManualControlsView&) override { ++updates; }
    void manualContrlDidLock(ManualControlsView&) override { ++locks; }
};

// The panel over the simulated phone's back wide-angle camera.
class ManualControlsViewTest : public CaptureScreenTest {
protected:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<av::CaptureDevice> camera;
    std::shared_ptr<ManualControlsView> panel;
    std::shared_ptr<RecordingPanelDelegate> delegate = std::make_shared<RecordingPanelDelegate>();
    using C = ManualControlsView;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        camera = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                  av::DevicePosition::Back);
        // The panel uses its own fixed width and height, which the placement test later expects it
        // to keep.
        panel = ManualControlsView::create({10, 200, ManualControlsView::width, ManualControlsView::height});
        panel->setDelegate(delegate);
        window->addSubview(panel);
        panel->setVideoDevice(camera);
        // Copies the camera's current values into the sliders and titles, which the first
        // assertions of several tests compare against the camera directly.
        panel->refreshDataFromCurrentDevice();
    }

    // The capture screen's manual controls over the window, with their button in `controls`.
    std::shared_ptr<CaptureManualControls> manualControls(CaptureControls& controls)
    {
        // The buttons are created first so CaptureManualControls receives them, including the
        // manual button whose image the tests read back.
        controls.createControls(*window);
        CapturePointBoxes::Host host;
        // The boxes and the manual controls both ask for the device through callbacks, so both see
        // the fixture's camera.
        host.currentCaptureDevice = [this] { return camera; };
        auto boxes = CapturePointBoxes::create(*window, *window, *window, host);
        return std::make_shared<CaptureManualControls>(*window, controls, boxes, [this] { return camera; });
    }

    void TearDown() override
    {
        // The panel and window are released before the base fixture's own teardown, in reverse
        // order of creation.
        panel.reset();
        window.reset();
        CaptureScreenTest::TearDown();
    }

    std::string title(ManualControlsView::Control control) const
    {
        // An unset title reads as empty, so a comparison fails with a visible value rather than
        // throwing on an empty optional.
        return panel->valueButton(control).titleForState(ui::ControlState::Normal).value_or("");
    }

    // Types `text` into the control's prompt and presses the button at `index` (0 Cancel, 1 Ok).
    void type(ManualControlsView::Control control, const std::string& text, int index = 1)
    {
        panel->showValuePrompt(control);
        panel->prompt()->textFieldAtIndex(0)->setText(text);
        // The click handler is what applies or drops the text. The prompt is then dismissed
        // without animation, so a following call in a loop opens a fresh prompt.
        panel->alertViewClickedButtonAtIndex(*panel->prompt(), index);
        panel->prompt()->dismissWithClickedButtonIndex(index, false);
    }
};

}

TEST_F(ManualControlsViewTest, ThePanelReadsTheCameraAndItsShutterTitleGoesThroughTheCurve)
{
    EXPECT_NEAR(panel->slider(C::Focus).value(), camera->lensPosition(), 1e-6);
    EXPECT_EQ(title(C::ISO), std::to_string(int(camera->ISO())));
    EXPECT_DOUBLE_EQ(panel->slider(C::ISO).minimumValue(), camera->activeFormat()->minISO());
    EXPECT_EQ(title(C::Shutter), shuttercurve::durationLabel(camera->exposureDuration().seconds()));

    // Typing "250" for the shutter means 1/250 s, i.e. 0.004 s, and it switches exposure to the
    // custom mode.
    type(C::Shutter, "250");
    EXPECT_NEAR(camera->exposureDuration().seconds(), 0.004, 1e-6);
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Custom);
    EXPECT_EQ(title(C::Shutter), "1/250");   // not the slider position taken as seconds
    EXPECT_EQ(delegate->updates, 1);
    // The stored shutter speed is the slider position on the curve, not a duration in seconds.
    EXPECT_NEAR(panel->manualControlsInfo().shutterSpeed, panel->slider(C::Shutter).value(), 1e-6);
}

// Every title is drawn whole in its row and can be read on the panel's grey over a bright preview: at least 3:1
// against the panel's 60 % black over white.
TEST_F(ManualControlsViewTest, TitlesAreWholeAndReadableOnThePanel)
{
    panel->layoutIfNeeded();
    // Relative luminance of an sRGB colour: each channel is linearised, then weighted. The panel
    // grey, white at 0.4, gives ((0.4 + 0.055) / 1.055)^2.4 ≈ 0.133, so a 3:1 ratio needs a title
    // luminance of at least about 3 × 0.183 − 0.05 ≈ 0.50.
    auto luminance = [](const Color& c) {
        auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    const double ground = luminance(Color::white(0.4));
    // Each control's title must be drawn untruncated, at 9 pt or larger, and bright enough for the
    // 3:1 ratio against the grey.
    for (int i = 0; i < ManualControlsView::controlCount; ++i) {
        const ui::Label& label = panel->titleLabel(ManualControlsView::Control(i));
        EXPECT_EQ(label.drawnText(), label.text());
        EXPECT_GE(label.drawnFont().pointSize(), 9.0) << label.text();
        EXPECT_GE((luminance(label.textColor()) + 0.05) / (ground + 0.05), 3.0) << label.text();
    }
    EXPECT_EQ(panel->tapLockLabel().drawnText(), panel->tapLockLabel().text());
}

TEST_F(ManualControlsViewTest, TypedValuesUseTheSlidersRanges)
{
    struct Case {
        ManualControlsView::Control control;
        const char* text;
        bool accepted;
    };
    // The cases pin the accepted ranges. Tint takes 145 but not 151, and temperature refuses 1000
    // and negatives but takes 4500. A shutter of 1000 (1/1000 s) is allowed, but 2000 is not.
    // Non-numeric text is refused for shutter and ISO, yet accepted for focus, where it moves the
    // lens to 0. A bias of 1.5 is in range, but a focus of 1.5 is not.
    const Case cases[] = {
        {C::Tint, "145", true},           {C::Tint, "151", false},        {C::Temperature, "1000", false},
        {C::Temperature, "-8000", false}, {C::Temperature, "4500", true}, {C::Shutter, "1000", true},
        {C::Shutter, "2000", false},      {C::Shutter, "abc", false},     {C::ISO, "abc", false},
        {C::Focus, "abc", true},          {C::Bias, "1.5", true},         {C::Focus, "1.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.text);
        const int before = delegate->updates;
        type(c.control, c.text);
        // Acceptance is seen only through the delegate, whose update count rises when a typed
        // value is applied.
        EXPECT_EQ(delegate->updates > before, c.accepted);
    }
    // The focus "abc" case is the last one that touched the lens, and it left it at 0. The bias of
    // 1.5 is the last bias applied.
    EXPECT_NEAR(camera->lensPosition(), 0, 1e-6);
    EXPECT_NEAR(camera->exposureTargetBias(), 1.5, 1e-6);

    // Cancel changes nothing, not even the titles.
    const std::string iso = title(C::ISO);
    // Index 0 is Cancel: the typed 400 must reach neither the camera nor the ISO title.
    type(C::ISO, "400", 0);
    EXPECT_EQ(title(C::ISO), iso);
}

TEST_F(ManualControlsViewTest, TemperatureAndTintKeepEachOtherAndAFailedLockReportsNothing)
{
    // Tint is set while only temperature is reported as changed. The panel must read the tint
    // slider too when it converts to gains, or the tint of 40 would be lost.
    panel->slider(C::Tint).setValue(40);
    panel->slider(C::Temperature).setValue(4000);
    panel->sliderChanged(C::Temperature);
    // Read back through the device's own conversion. Tolerances of 5 K and 1 tint unit allow for
    // the round trip through gains.
    auto light = camera->temperatureAndTintValuesForDeviceWhiteBalanceGains(camera->deviceWhiteBalanceGains());
    EXPECT_NEAR(light.temperature, 4000, 5);
    EXPECT_NEAR(light.tint, 40, 1);
    EXPECT_EQ(camera->whiteBalanceMode(), av::WhiteBalanceMode::Locked);
    EXPECT_EQ(delegate->updates, 1);

    // Once locking for configuration fails, a slider change reaches neither the delegate nor the
    // title, and the direct update methods return false.
    camera->simulateLockFailure(Error{"busy"});
    const std::string shown = title(C::Temperature);
    panel->slider(C::Temperature).setValue(7000);
    panel->sliderChanged(C::Temperature);
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_EQ(title(C::Temperature), shown);
    EXPECT_FALSE(panel->updateLensPosition(0.2f));
    EXPECT_FALSE(panel->updateExposureWithValue(0.5f));
}

TEST_F(ManualControlsViewTest, CameraChangesRefreshTheSlidersOnTheMainThreadUntilTheUserTakesOver)
{
    panel->setHidden(false);
    // Showing the panel is what registers it as an observer of the camera.
    ASSERT_TRUE(panel->isObserverAdded());
    // The change happens off the main thread. The slider must not move until the main run loop is
    // drained, which is when the panel's posted update runs.
    std::thread other([&] {
        ASSERT_TRUE(camera->lockForConfiguration());
        camera->setExposureTargetBias(-2);
        camera->unlockForConfiguration();
    });
    other.join();
    EXPECT_NE(panel->slider(C::Bias).value(), -2);   // not touched off the main thread
    dispatch::RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(panel->slider(C::Bias).value(), -2);

    // Flipping the tap lock either way hands the sliders to the user.
    panel->tapLockSwitch().setOn(true);
    panel->lockSwitchChanged();
    EXPECT_TRUE(panel->isManualControlViewLocked());
    EXPECT_EQ(panel->tapLockLabel().text(), "Enable Ae/f Taps:");
    panel->tapLockSwitch().setOn(false);
    panel->lockSwitchChanged();
    EXPECT_TRUE(panel->isFocusExposureLocked());
    EXPECT_EQ(delegate->locks, 2);
    // Once the user has taken over, camera changes no longer reach the sliders: the bias slider
    // stays at -2 though the camera moved to 1.
    ASSERT_TRUE(camera->lockForConfiguration());
    camera->setExposureTargetBias(1);
    camera->unlockForConfiguration();
    dispatch::RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(panel->slider(C::Bias).value(), -2);

    // Hiding the panel unregisters it from the camera.
    panel->setHidden(true);
    EXPECT_FALSE(panel->isObserverAdded());
}

TEST_F(ManualControlsViewTest, TheManualButtonShowsTheStateThePanelReports)
{
    CaptureControls controls(CaptureControls::Actions{});
    auto manual = manualControls(controls);
    // Button images are compared by their pixels against the named system symbol at the given
    // point size.
    auto pixels = [&] {
        return controls.manualControlButton()->imageForState(ui::ControlState::Normal).bitmap().value()->pixels;
    };
    auto symbol = [](const char* name, double size) {
        return ui::systemSymbolImage(name, size).bitmap().value()->pixels;
    };

    // The panel is made only after a delay. Advancing the simulated clock by that delay creates it
    // hidden, and the first press shows it.
    manual->schedulePanelCreation();
    advance(CaptureManualControls::panelCreationDelay);
    ASSERT_TRUE(manual->panel());
    EXPECT_TRUE(manual->panel()->isHidden());
    manual->manualControlButtonPressed();   // state 0: the panel shows
    EXPECT_FALSE(manual->panel()->isHidden());
    EXPECT_EQ(manual->panel()->tag(), ManualControlsView::panelTag);
    // A manual change reported by the panel moves the button to state 1, drawn with the spectrum
    // symbol at 18 pt.
    ASSERT_TRUE(manual->panel()->updateBiasWithValue(1));
    EXPECT_EQ(controls.manualControlState(), 1u);
    EXPECT_EQ(pixels(), symbol("lightspectrum.horizontal", 18));

    // In state 1 a press returns exposure to continuous auto but leaves the panel visible.
    manual->manualControlButtonPressed();   // state 1: back to automatic, the panel stays as it is
    EXPECT_EQ(controls.manualControlState(), 0u);
    EXPECT_FALSE(manual->panel()->isHidden());
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::ContinuousAutoExposure);

    manual->panel()->tapLockSwitch().setOn(true);
    manual->panel()->lockSwitchChanged();
    // The tap lock drives the button too: on gives state 2 with the lock symbol, and off gives
    // state 0 with the plus-minus symbol at 14 pt.
    EXPECT_EQ(controls.manualControlState(), 2u);
    EXPECT_EQ(pixels(), symbol("lock", 18));
    manual->panel()->tapLockSwitch().setOn(false);
    manual->panel()->lockSwitchChanged();
    EXPECT_EQ(controls.manualControlState(), 0u);
    EXPECT_EQ(pixels(), symbol("plusminus", 14));
}

TEST_F(ManualControlsViewTest, TheButtonPressedBeforeThePanelIsMadeShowsANewPanelHigherUp)
{
    CaptureControls controls(CaptureControls::Actions{});
    auto manual = manualControls(controls);
    manual->schedulePanelCreation();
    // The button is pressed halfway through the creation delay, so the press must build and show
    // the panel itself.
    advance(CaptureManualControls::panelCreationDelay / 2);
    manual->manualControlButtonPressed();
    ASSERT_TRUE(manual->panel());
    EXPECT_FALSE(manual->panel()->isHidden());
    // The panel centre is lifted above the window's middle. With this 852-point window that is 426
    // − panelLift.
    EXPECT_DOUBLE_EQ(manual->panel()->center().y, window->bounds().height() / 2 - CaptureManualControls::panelLift);
    // When the scheduled creation fires later, it keeps the panel already made instead of hiding
    // or replacing it, and a further press still toggles it.
    advance(CaptureManualControls::panelCreationDelay);   // the scheduled creation finds it made
    EXPECT_FALSE(manual->panel()->isHidden());
    manual->manualControlButtonPressed();
    EXPECT_TRUE(manual->panel()->isHidden());
}

// The panel the button lifts stays whole between the buttons along the top and the shutter's row, whichever of the
// two stands taller into the screen: where its lifted place would cover either, it goes midway between them.
TEST_F(ManualControlsViewTest, TheLiftedPanelStaysBetweenTheTopButtonsAndTheShutterRow)
{
    CaptureControls controls(CaptureControls::Actions{});
    auto manual = manualControls(controls);
    manual->manualControlButtonPressed();
    ASSERT_TRUE(manual->panel());
    std::vector<ui::View*> topRow = {controls.infoButton().get()};
    for (const auto& button : controls.topButtons())
        topRow.push_back(button.get());
    const std::vector<ui::View*> shutterRow = {controls.captureButton().get(), controls.libraryButton().get()};
    // Frames are compared in window coordinates because the rows may sit in different superviews.
    const auto onWindow = [&](const ui::View& view) { return view.convertRectTo(view.bounds(), window.get()); };
    // Moves a row so that its lowest edge (`ends`) or its highest one lies at `y` on the window.
    const auto place = [&](const std::vector<ui::View*>& row, double y, bool ends) {
        for (ui::View* view : row) {
            const Rect at = onWindow(*view);
            // Shifts each view vertically by the distance between its chosen edge and y, so the
            // whole row moves as one.
            view->setFrame(view->frame().offsetBy(0, y - (ends ? at.maxY() : at.minY())));
        }
    };
    struct Case {
        const char* layout;
        double topRowEnds, shutterRowBegins;
    };
    // Both gaps are 440 points tall; only their position differs. In the first the top row sits
    // high, in the second the shutter row sits low, so each layout makes a different row the one
    // the lifted spot would overlap.
    for (const Case& c : {Case{"a shutter row taller than the top row", 60, 500},
                          Case{"a top row taller than the shutter row", 300, 800}}) {
        SCOPED_TRACE(c.layout);
        place(topRow, c.topRowEnds, true);
        place(shutterRow, c.shutterRowBegins, false);
        // Recomputes the lifted placement from the rows as they now stand.
        manual->placePanel(true);
        const Rect panel = onWindow(*manual->panel());
        EXPECT_DOUBLE_EQ(panel.height(), ManualControlsView::height);
        EXPECT_GE(panel.minY(), c.topRowEnds + CaptureManualControls::panelMargin);
        EXPECT_LE(panel.maxY(), c.shutterRowBegins - CaptureManualControls::panelMargin);
    }
}

// The numeric prompt of the alert package types a value the same way: OK applies it to the camera, Cancel
// applies nothing; its field is the one typed into as it appears.
TEST_F(ManualControlsViewTest, TheNumberPromptAppliesATypedValueOnOK)
{
    // The prompt's tag carries the control, so OK applies the text to the bias and no other value.
    panel->showUpdateValuePromptforControlType(C::Bias, "Bias Value", "-2 to 2");
    ValuePromptAlert& prompt = *panel->numberPrompt();
    EXPECT_EQ(prompt.tag(), C::Bias);
    EXPECT_EQ(prompt.plainTextField().placeholder(), "-2 to 2");
    EXPECT_FALSE(prompt.plainTextField().isSecureTextEntry());
    // The field becomes first responder only once the prompt has faded in, which takes one
    // simulated second here.
    advance(1);   // presented once it has faded in
    EXPECT_TRUE(prompt.plainTextField().isFirstResponder());
    prompt.plainTextField().setText("1.5");
    ASSERT_TRUE(ui::EventInjector::pressButton("OK"));
    EXPECT_NEAR(camera->exposureTargetBias(), 1.5, 1e-6);
    EXPECT_EQ(title(C::Bias), "1.5");

    panel->showUpdateValuePromptforControlType(C::Bias, "Bias Value", "-2 to 2");
    panel->numberPrompt()->plainTextField().setText("-1");
    ASSERT_TRUE(ui::EventInjector::pressButton("Cancel"));
    // Cancel leaves the bias at the 1.5 applied before.
    EXPECT_NEAR(camera->exposureTargetBias(), 1.5, 1e-6);
}

// Stored values show in the sliders and leave the camera alone, even when a slider moves afterwards.
TEST_F(ManualControlsViewTest, PopulatedInfoShowsInTheSlidersWithoutTouchingTheCamera)
{
    ManualControlsInfo info;
    info.focalDistance = 0.25f;
    info.shutterSpeed = 0.5f;
    info.iso = 200;
    info.bias = -1;
    info.temperature = 5000;
    info.tint = 20;
    const float lens = camera->lensPosition();
    // Populating clears shouldUpdateCaptureDevice, which keeps later slider moves inside the
    // panel: the lens stays where it was.
    panel->populateWithManualControlsInfo(info);
    EXPECT_FALSE(panel->shouldUpdateCaptureDevice());
    EXPECT_NEAR(panel->slider(C::Focus).value(), 0.25, 1e-6);
    EXPECT_NEAR(panel->slider(C::ISO).value(), 200, 1e-6);
    EXPECT_NEAR(panel->slider(C::Tint).value(), 20, 1e-6);
    // The info read back equals the info given, field by field.
    EXPECT_EQ(panel->manualControlsInfo(), info);
    panel->slider(C::Focus).setValue(0.75);
    panel->sliderChanged(C::Focus);
    EXPECT_EQ(camera->lensPosition(), lens);

    // An empty optional leaves the sliders at the values populated before.
    panel->populateWithManualControlsInfo(std::nullopt);   // nothing to show: the sliders stay
    EXPECT_NEAR(panel->slider(C::ISO).value(), 200, 1e-6);
}

}
