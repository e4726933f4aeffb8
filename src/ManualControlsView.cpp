/*
 * Builds and runs a floating panel that reads and writes a capture device's focus, exposure and
 * white balance through six slider rows, plus a tap-lock switch. build wires each control's action
 * through a weak pointer to sliderChanged, showValuePrompt or lockSwitchChanged, and
 * layoutSubviews places the rows. Camera values flow into the sliders through
 * setDefaultValuesToSliders, on refresh and on observer callbacks sent to the main queue. Slider
 * moves and typed values flow out through the update methods, each under a configuration lock.
 * m_shouldUpdateCaptureDevice gates writes, m_focusExposureLocked stops camera notifications from
 * overwriting the user's values, and m_info mirrors the slider positions.
 */
#include "src/ManualControlsView.h"

#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/ManualControls/NormalizedGains.h"
#include "src/Classes/ValuePrompt/ValuePromptAlert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Constants for each row, indexed by Control: the slider title, the accessibility-identifier stem,
// the track and thumb colour, and the prompt title.
struct RowStyle {
    const char* title;
    const char* identifier;
    Color colour;
    const char* promptTitle;
};

Color rgb255(double r, double g, double b) { return Color::rgba(r / 255, g / 255, b / 255); }

// Order must match the Control enum, because build and showValuePrompt index this array by control
// number.
const std::array<RowStyle, ManualControlsView::controlCount>& rowStyles()
{
    static const std::array<RowStyle, ManualControlsView::controlCount> styles = {{
        {"Focal Distance:", "focus", rgb255(222, 123, 27), "Focus Distance"},
        {"Shutter Speed:", "shutter", rgb255(178, 0, 26), "Shutter Speed 1/?"},
        {"ISO:", "iso", rgb255(178, 0, 26), "ISO Value"},
        {"Bias:", "bias", rgb255(178, 0, 26), "Bias Value"},
        {"Temperature:", "temperature", rgb255(88, 148, 36), "Temperature"},
        {"Tint:", "tint", rgb255(88, 148, 36), "Tint Value"},
    }};
    return styles;
}

double relativeLuminance(const Color& colour)
{
    // Standard sRGB relative luminance: each 0–1 channel, as rgb255 produces, is linearised and
    // then weighted.
    auto linear = [](double part) { return part <= 0.04045 ? part / 12.92 : std::pow((part + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// The panel's 60 % black over the brightest preview: the lightest ground a title is read on.
constexpr double lightestGround = 0.4;
// Minimum contrast ratio between a title and lightestGround, computed as (L1 + 0.05) / (L2 +
// 0.05).
constexpr double readableContrast = 3.0;

// A control's title in its colour, lightened towards white just enough to read on the panel: the darker
// colours (the red and the green) are close to the panel's grey themselves. The slider keeps the colour as is.
Color titleColour(const Color& colour)
{
    // A grey of level 0.4 has a luminance of about 0.133, so a title passes once its own luminance
    // reaches about 0.50, since 0.55 / 0.183 ≈ 3.0.
    const double ground = relativeLuminance(Color::white(lightestGround));
    constexpr int steps = 20;
    // Mixes towards white in twentieths and returns the first mix that reaches the contrast. Step
    // 20 is pure white, so the loop always ends. A colour already light enough returns unchanged
    // at step 0, while the orange, with a luminance near 0.30, is lightened over several steps.
    for (int step = 0;; ++step) {
        const double white = double(step) / steps;
        const Color lighter =
            Color::rgba(colour.red + (1 - colour.red) * white, colour.green + (1 - colour.green) * white,
                        colour.blue + (1 - colour.blue) * white);
        if (step == steps || (relativeLuminance(lighter) + 0.05) / (ground + 0.05) >= readableContrast)
            return lighter;
    }
}

// In the regular layout each row takes 20 + 15 = 35 points starting at y 35, so the six sliders
// end at y 230.
constexpr double firstRowY = 35;
constexpr double rowGap = 15;
// A panel lower than the usual height: the rows closer together and nearer its top.
constexpr double compactFirstRowY = 10;
// In the compact layout each row takes 30 points starting at y 10, so the sliders end at y 180 and
// the switch row starts at 185.
constexpr double compactRowGap = 10;
constexpr double labelWidth = 90;
constexpr double sliderX = 100;
constexpr double rowHeight = 20;
// Focus, shutter and ISO buttons are 50×20; bias, temperature and tint buttons are 55×25.
constexpr double narrowButtonWidth = 50;
constexpr double wideButtonWidth = 55;
// Beyond the widest value button: the panel's 370 points leave a 205-point slider.
constexpr double rightMargin = 10;
// Size given to the number prompt's text field, which keeps its origin.
constexpr double numberFieldWidth = 260;
constexpr double numberFieldHeight = 32;
// The shutter's typed value is the denominator of 1/v seconds.
constexpr ManualControlsView::Range shutterDenominators{1, 1000};

// pattern must consume exactly one double.
std::string formatNumber(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Truncates towards zero, so -12.7 shows as "-12" and 5600.9 as "5600".
std::string integerText(double value) { return std::to_string(int64_t(std::trunc(value))); }

// %g drops trailing zeros, so {3000, 8000} gives " 3000 to 8000"; %3f keeps six decimals, so {0,
// 1} gives " 0.000000 to 1.000000".
std::string rangeText(ManualControlsView::Range range, bool integers)
{
    char text[96];
    if (integers)
        std::snprintf(text, sizeof text, " %g to %g", range.min, range.max);
    else
        std::snprintf(text, sizeof text, " %3f to %3f", range.min, range.max);
    return text;
}

}

// build calls shared_from_this, which needs an owning shared_ptr, so it cannot run in the
// constructor; panels have to be made through create.
std::shared_ptr<ManualControlsView> ManualControlsView::create(const Rect& frame)
{
    auto panel = std::make_shared<ManualControlsView>(frame);
    panel->build();
    return panel;
}

ManualControlsView::ManualControlsView(const Rect& frame) : ui::View(frame) {}

// Unregisters from every device still alive, so no observer stays registered after the panel is
// gone.
ManualControlsView::~ManualControlsView() { removeObservers(); }

void ManualControlsView::build()
{
    setAccessibilityIdentifier("manualControlsView");
    setTag(panelTag);
    setBackgroundColor(Color::white(0, 0.6));
    layer().setCornerRadius(10);
    setClipsToBounds(true);
    // Actions capture this weak pointer because the panel owns its controls; a strong capture
    // would keep the panel alive through its own controls' actions.
    std::weak_ptr<ManualControlsView> weak = std::static_pointer_cast<ManualControlsView>(shared_from_this());

    m_tapLockLabel = std::make_shared<ui::Label>();
    m_tapLockLabel->setText(localized("Disable Ae/f Taps:"));
    m_tapLockSwitch = std::make_shared<ui::Switch>();
    m_tapLockSwitch->setAccessibilityIdentifier("tapLockSwitch");
    m_tapLockSwitch->addAction(ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->lockSwitchChanged();
    });
    addSubview(m_tapLockLabel);
    addSubview(m_tapLockSwitch);

    for (int i = 0; i < controlCount; ++i) {
        // The row index is also the Control value captured by the actions, so rows follow the enum
        // order.
        const Control control = Control(i);
        const RowStyle& style = rowStyles()[size_t(i)];
        Row& row = m_rows[size_t(i)];
        row.label = std::make_shared<ui::Label>();
        row.label->setText(style.title);
        row.label->setTextColor(titleColour(style.colour));
        row.slider = std::make_shared<ui::Slider>();
        row.slider->setAccessibilityIdentifier(std::string(style.identifier) + "Slider");
        row.slider->setMinimumTrackTintColor(style.colour);
        row.slider->setThumbTintColor(style.colour);
        row.slider->addAction(ui::ControlEvent::ValueChanged, [weak, control](ui::Control&) {
            if (auto panel = weak.lock())
                panel->sliderChanged(control);
        });
        row.button = ui::Button::create(ui::ButtonType::Custom);
        row.button->setAccessibilityIdentifier(std::string(style.identifier) + "ValueButton");
        row.button->titleLabel().setFont(Font::named("TradeGothicLTCom-BdCn20", 14));
        row.button->setTitleColor(Color::white(1), ui::ControlState::Normal);
        row.button->addAction(ui::ControlEvent::TouchUpInside, [weak, control](ui::Control&) {
            if (auto panel = weak.lock())
                panel->showValuePrompt(control);
        });
        addSubview(row.label);
        addSubview(row.button);
        addSubview(row.slider);
    }
    // The tap-lock label and the six row labels share one font, alignment and shrink-to-fit
    // setting.
    for (ui::Label* label : {m_tapLockLabel.get(), m_rows[0].label.get(), m_rows[1].label.get(), m_rows[2].label.get(),
                             m_rows[3].label.get(), m_rows[4].label.get(), m_rows[5].label.get()}) {
        label->setFont(Font::systemFont(12));
        label->setTextAlignment(TextAlignment::Right);
        // The phone's own font is narrower than the one drawn here: the titles shrink to fit, never cut.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.7);
    }
    // Row titles were coloured in the loop, so only the tap-lock label still needs a colour here.
    m_tapLockLabel->setTextColor(Color::white(1));
}

void ManualControlsView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Any height under 300 switches to the tighter spacing.
    const bool compact = bounds().height() < height;
    // Sliders take the width left after the labels and the wide button: 370 - 100 - 55 - 10 = 205,
    // or 155 on a 320-point panel, clamped at 0 for very narrow frames.
    const double sliderWidth = std::max(0.0, bounds().width() - sliderX - wideButtonWidth - rightMargin);
    double y = compact ? compactFirstRowY : firstRowY;
    for (int i = 0; i < controlCount; ++i) {
        Row& row = m_rows[size_t(i)];
        row.label->setFrame({10, y, labelWidth, rowHeight});
        row.slider->setFrame({sliderX, y, sliderWidth, rowHeight});
        // Bias, temperature and tint get the wider, taller button.
        const bool wide = i >= Bias;
        row.button->setFrame(
            {sliderX + sliderWidth, y, wide ? wideButtonWidth : narrowButtonWidth, wide ? 25.0 : 20.0});
        // The next row starts below this slider, giving y 35, 70, 105, 140, 175 and 210 in the
        // regular layout.
        y = row.slider->frame().maxY() + (compact ? compactRowGap : rowGap);
    }
    const Rect tint = m_rows[Tint].slider->frame();
    // The switch row sits 5 points under the tint slider, at y 235 in the regular layout.
    const double switchY = tint.maxY() + 5;
    Rect switchFrame = m_tapLockSwitch->frame();
    const Size switchSize = m_tapLockSwitch->intrinsicContentSize();
    // The switch sits 20 points left of the tint button and is kept at least 15×15 whatever its
    // intrinsic size.
    switchFrame = {m_rows[Tint].button->frame().x() - 20, switchY, std::max(15.0, switchSize.width),
                   std::max(15.0, switchSize.height)};
    m_tapLockSwitch->setFrame(switchFrame);
    // The label starts 30 points left of the sliders (x 70) and 10 points below the switch's top,
    // and is as wide as a slider.
    m_tapLockLabel->setFrame({tint.x() - 30, switchY + 10, sliderWidth, rowHeight});
}

// Reading the camera ---------------------------------------------------------------------------------------

void ManualControlsView::setVideoDevice(std::weak_ptr<av::CaptureDevice> device)
{
    // Observers are bound to one device, so a change while observing moves them from the old
    // camera to the new one. When not observing, the next setHidden(false) registers them.
    const bool observing = isObserverAdded();
    if (observing)
        removeObservers();
    m_videoDevice = std::move(device);
    if (observing)
        addObservers();
}

// Focus, shutter, temperature and tint have fixed ranges, and the shutter's range is a curve
// position, not seconds. ISO and bias come from the device and fall to 0..0 with no camera, which
// rejects any typed value but 0.
ManualControlsView::Range ManualControlsView::range(Control control) const
{
    auto camera = device();
    switch (control) {
    case Focus: return {0, 1};
    case Shutter: return {shuttercurve::EXPOSURE_MINIMUM_DURATION, 1};
    case ISO:
        if (camera)
            return {camera->activeFormat()->minISO(), camera->activeFormat()->maxISO()};
        return {0, 0};
    case Bias:
        if (camera)
            return {camera->minExposureTargetBias(), camera->maxExposureTargetBias()};
        return {0, 0};
    case Temperature: return {3000, 8000};
    case Tint: return {-150, 150};
    default: return {};
    }
}

// The active format's exposure-duration bounds in seconds, shaped for the shutter curve; with no
// camera the result is a default Limits.
shuttercurve::Limits ManualControlsView::shutterLimits() const
{
    auto camera = device();
    if (!camera)
        return {};
    return shuttercurve::limitsForFormat(camera->activeFormat()->minExposureDuration().seconds(),
                                         camera->activeFormat()->maxExposureDuration().seconds());
}

void ManualControlsView::refreshDataFromCurrentDevice()
{
    // Enables camera writes from the sliders, undoing populateWithManualControlsInfo.
    m_shouldUpdateCaptureDevice = true;
    configureManualSliders();
}

void ManualControlsView::configureManualSliders()
{
    // Each slider takes range(control), so the slider, the prompt and the typed-value check share
    // one range.
    for (int i = 0; i < controlCount; ++i) {
        const Range r = range(Control(i));
        slider(Control(i)).setMinimumValue(r.min);
        slider(Control(i)).setMaximumValue(r.max);
    }
    auto camera = device();
    // Manual modes are forced only when writes are enabled and the user has already taken over.
    // Each mode is set only if the device supports it, and a failed lock is only logged.
    if (camera && m_shouldUpdateCaptureDevice && m_focusExposureLocked) {
        if (auto configuration = av::DeviceConfiguration::lock(*camera); !configuration) {
            zlog::error("Manual modes not set: ", configuration.error().message);
        } else {
            if (camera->isFocusModeSupported(av::FocusMode::Locked))
                camera->setFocusMode(av::FocusMode::Locked);
            if (camera->isExposureModeSupported(av::ExposureMode::Custom))
                camera->setExposureMode(av::ExposureMode::Custom);
            if (camera->isWhiteBalanceModeSupported(av::WhiteBalanceMode::Locked))
                camera->setWhiteBalanceMode(av::WhiteBalanceMode::Locked);
        }
    }
    // Values are read whether or not the modes changed; with no camera this returns without
    // touching the sliders.
    setDefaultValuesToSliders();
}

void ManualControlsView::setDefaultValuesToSliders()
{
    auto camera = device();
    if (!camera)
        return;
    slider(Focus).setValue(camera->lensPosition());
    setButtonTitle(Focus, formatNumber("%0.2f", slider(Focus).value()));
    const double duration = camera->exposureDuration().seconds();
    // The shutter slider holds a curve position, so the camera's duration is mapped onto it, while
    // the title shows the camera's duration itself.
    slider(Shutter).setValue(shuttercurve::positionForDuration(duration, shutterLimits()));
    setButtonTitle(Shutter, shuttercurve::durationLabel(duration));
    slider(ISO).setValue(camera->ISO());
    setButtonTitle(ISO, integerText(camera->ISO()));
    slider(Bias).setValue(camera->exposureTargetBias());
    setButtonTitle(Bias, formatNumber("%.1f", camera->exposureTargetBias()));
    // White balance is read as gains and converted to temperature and tint, the units the two
    // sliders use.
    const av::TemperatureAndTint light =
        camera->temperatureAndTintValuesForDeviceWhiteBalanceGains(camera->deviceWhiteBalanceGains());
    slider(Temperature).setValue(light.temperature);
    setButtonTitle(Temperature, integerText(light.temperature));
    slider(Tint).setValue(light.tint);
    setButtonTitle(Tint, integerText(light.tint));
    // Keeps m_info equal to what the sliders now show.
    updateInfoObjectWithNewValues();
}

void ManualControlsView::updateInfoObjectWithNewValues()
{
    // The sliders are the source of truth, and m_info is rebuilt from them as floats.
    m_info.focalDistance = float(slider(Focus).value());
    m_info.shutterSpeed = float(slider(Shutter).value());
    m_info.iso = float(slider(ISO).value());
    m_info.bias = float(slider(Bias).value());
    m_info.temperature = float(slider(Temperature).value());
    m_info.tint = float(slider(Tint).value());
}

ManualControlsInfo ManualControlsView::manualControlsInfo()
{
    // Refreshes first, so the result follows the sliders even after a populate or a typed value.
    updateInfoObjectWithNewValues();
    return m_info;
}

void ManualControlsView::updateValueText()
{
    setButtonTitle(Focus, formatNumber("%0.2f", slider(Focus).value()));
    // The shutter title is derived from the slider position through durationForPosition, not read
    // from the camera.
    setButtonTitle(
        Shutter,
        shuttercurve::durationLabel(shuttercurve::durationForPosition(slider(Shutter).value(), shutterLimits())));
    setButtonTitle(ISO, integerText(slider(ISO).value()));
    setButtonTitle(Bias, formatNumber("%.1f", slider(Bias).value()));
    setButtonTitle(Temperature, integerText(slider(Temperature).value()));
    setButtonTitle(Tint, integerText(slider(Tint).value()));
}

void ManualControlsView::setButtonTitle(Control control, const std::string& title)
{
    valueButton(control).setTitle(title, ui::ControlState::Normal);
}

// Writing the camera ---------------------------------------------------------------------------------------

void ManualControlsView::sliderChanged(Control control)
{
    // m_info follows the slider on every move, even while camera writes are off.
    updateInfoObjectWithNewValues();
    // Writes stay off after populateWithManualControlsInfo until refreshDataFromCurrentDevice.
    if (!m_shouldUpdateCaptureDevice)
        return;
    const float value = float(slider(control).value());
    switch (control) {
    case Focus: updateLensPosition(value); break;
    case Shutter: updateExposureWithValue(value); break;
    case ISO: updateISOWithValue(value); break;
    case Bias: updateBiasWithValue(value); break;
    case Temperature: updateTemperatureWithValue(value); break;
    case Tint: updateTintWithValue(value); break;
    default: break;
    }
}

namespace {

// Runs `change` between a configuration lock that was obtained and its unlock; NO, logged, otherwise.
template<typename Change>
bool underLock(av::CaptureDevice& camera, const char* what, Change&& change)
{
    auto configuration = av::DeviceConfiguration::lock(camera);
    if (!configuration) {
        // what prefixes the lock error in the log; most callers pass "".
        zlog::error(what, configuration.error().message);
        return false;
    }
    change();
    return true;
}

}

bool ManualControlsView::updateLensPosition(float position)
{
    auto camera = device();
    // Refuses when the device cannot lock focus at a custom lens position.
    if (!camera || !camera->isFocusModeSupported(av::FocusMode::Locked)
        || !camera->isLockingFocusWithCustomLensPositionSupported())
        return false;
    if (!underLock(*camera, "", [&] { camera->setFocusModeLockedWithLensPosition(position); }))
        return false;
    // The title shows the requested position, not a value read back from the camera.
    setButtonTitle(Focus, formatNumber("%0.2f", position));
    updateStateToLockedControls();
    return true;
}

bool ManualControlsView::updateExposureWithValue(float position)
{
    auto camera = device();
    if (!camera || !camera->isExposureModeSupported(av::ExposureMode::Custom))
        return false;
    // The position becomes seconds through the curve, and a duration outside the format's limits
    // is refused before any lock is taken.
    const shuttercurve::Limits limits = shutterLimits();
    const double duration = shuttercurve::durationForPosition(position, limits);
    if (duration < limits.min || duration > limits.max)
        return false;
    if (!underLock(*camera, "Exposure Error: ", [&] {
            // The duration is expressed in a timescale of 1e9 units per second (nanoseconds), and
            // ISO stays at its current value.
            camera->setExposureModeCustom(MediaTime::makeWithSeconds(duration, exposureTimescale),
                                          av::CaptureDevice::ISOCurrent);
        }))
        return false;
    // The title reads back the camera's duration, not the requested one.
    setButtonTitle(Shutter, shuttercurve::durationLabel(camera->exposureDuration().seconds()));
    updateStateToLockedControls();
    return true;
}

bool ManualControlsView::updateISOWithValue(float iso)
{
    auto camera = device();
    if (!camera || !camera->isExposureModeSupported(av::ExposureMode::Custom))
        return false;
    // An ISO outside the format's range is refused without locking.
    if (!range(ISO).contains(iso))
        return false;
    if (!underLock(*camera, "",
                   [&] { camera->setExposureModeCustom(av::CaptureDevice::ExposureDurationCurrent, iso); }))
        return false;
    setButtonTitle(ISO, integerText(camera->ISO()));
    updateStateToLockedControls();
    return true;
}

bool ManualControlsView::updateBiasWithValue(float bias)
{
    auto camera = device();
    // Bias needs no mode check, only its range.
    if (!camera || !range(Bias).contains(bias))
        return false;
    if (!underLock(*camera, "", [&] { camera->setExposureTargetBias(bias); }))
        return false;
    setButtonTitle(Bias, formatNumber("%.1f", camera->exposureTargetBias()));
    updateStateToLockedControls();
    return true;
}

bool ManualControlsView::updateTemperatureWithValue(float temperature)
{
    auto camera = device();
    if (!camera)
        return false;
    // Temperature and tint are converted to gains together, so the tint slider's current value
    // pairs with the new temperature.
    const av::TemperatureAndTint light{temperature, float(slider(Tint).value())};
    if (!setWhiteBalanceGains(camera->deviceWhiteBalanceGainsForTemperatureAndTintValues(light)))
        return false;
    // Both titles come from the gains read back after the write, so each shows what the device
    // holds.
    setWhiteBalanceTitles(*camera);
    updateStateToLockedControls();
    return true;
}

bool ManualControlsView::updateTintWithValue(float tint)
{
    auto camera = device();
    if (!camera)
        return false;
    // The temperature slider's current value pairs with the new tint, as in
    // updateTemperatureWithValue.
    const av::TemperatureAndTint light{float(slider(Temperature).value()), tint};
    if (!setWhiteBalanceGains(camera->deviceWhiteBalanceGainsForTemperatureAndTintValues(light)))
        return false;
    setWhiteBalanceTitles(*camera);
    updateStateToLockedControls();
    return true;
}

void ManualControlsView::setWhiteBalanceTitles(av::CaptureDevice& camera)
{
    const av::TemperatureAndTint light =
        camera.temperatureAndTintValuesForDeviceWhiteBalanceGains(camera.deviceWhiteBalanceGains());
    setButtonTitle(Temperature, integerText(light.temperature));
    setButtonTitle(Tint, integerText(light.tint));
}

bool ManualControlsView::setWhiteBalanceGains(av::WhiteBalanceGains gains)
{
    auto camera = device();
    // Requires support for locking white balance with custom gains.
    if (!camera || !camera->isLockingWhiteBalanceWithCustomDeviceGainsSupported())
        return false;
    const av::WhiteBalanceGains normal = normalizedGains(gains, camera->maxWhiteBalanceGain());
    return underLock(*camera, "", [&] { camera->setWhiteBalanceModeLocked(normal); });
}

void ManualControlsView::updateStateToLockedControls()
{
    // Once any value reaches the camera, deviceChanged stops copying camera values back, and
    // configureManualSliders may force the manual modes.
    m_focusExposureLocked = true;
    // The delegate is held weakly, so a delegate that is gone is simply not told.
    if (auto delegate = m_delegate.lock())
        delegate->manualContrlDidUpdateValues(*this);
}

// Typed values and the tap lock ------------------------------------------------------------------------------

void ManualControlsView::showValuePrompt(Control control)
{
    // The shutter is typed as a denominator from 1 to 1000 rather than in its slider range; the
    // other controls use range(control).
    const Range r = control == Shutter ? shutterDenominators : range(control);
    // Integer controls show their range with %g, for example " 3000 to 8000" for temperature.
    const bool integers = control == Shutter || control == Temperature || control == Tint;
    // The panel passes itself as the alert delegate, and m_prompt holds the alert while it is
    // shown.
    m_prompt = std::make_shared<ui::AlertView>(rowStyles()[size_t(control)].promptTitle, rangeText(r, integers),
                                               std::static_pointer_cast<ManualControlsView>(shared_from_this()),
                                               "Cancel", std::vector<std::string>{"Ok"});
    m_prompt->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    // The tag carries the control index back to alertViewClickedButtonAtIndex.
    m_prompt->setTag(control);
    if (ui::TextField* field = m_prompt->textFieldAtIndex(0)) {
        field->setKeyboardType(ui::KeyboardType::DecimalPad);
        field->setAccessibilityIdentifier("valuePromptField");
    }
    m_prompt->show();
}

void ManualControlsView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    ui::TextField* field = alert.textFieldAtIndex(0);
    // Index 0 is Cancel; an alert without a text field also ends here.
    if (buttonIndex == 0 || !field)
        return;
    typedValueEntered(alert.tag(), *field);
}

void ManualControlsView::showUpdateValuePromptforControlType(Control control, const std::string& title,
                                                             const std::string& limits)
{
    m_numberPrompt = ValuePromptAlert::createNumberPrompt(
        title, std::static_pointer_cast<ManualControlsView>(shared_from_this()), limits, true);
    // Cancel is added first so it is index 0, which alertPanelViewClickedButtonAtIndex ignores.
    m_numberPrompt->addButtonWithTitle("Cancel");
    m_numberPrompt->addButtonWithTitle("OK");
    m_numberPrompt->setTag(control);
    m_numberPrompt->setAutoDismiss(true);
    ui::TextField& field = m_numberPrompt->plainTextField();
    field.setFrame({field.frame().origin.x, field.frame().origin.y, numberFieldWidth, numberFieldHeight});
    field.setKeyboardType(ui::KeyboardType::DecimalPad);
    field.setSecureTextEntry(false);
    field.setAccessibilityIdentifier("numberPromptField");
    m_numberPrompt->show();
}

void ManualControlsView::alertPanelViewClickedButtonAtIndex(ui::AlertPanelView& alert, int buttonIndex)
{
    // Only ValuePromptAlert panels carry the text field read here; any other panel is ignored.
    auto* prompt = dynamic_cast<ValuePromptAlert*>(&alert);
    if (buttonIndex == 0 || !prompt)
        return;
    typedValueEntered(alert.tag(), prompt->plainTextField());
}

void ManualControlsView::didPresentAlertPanelView(ui::AlertPanelView& alert)
{
    if (auto* prompt = dynamic_cast<ValuePromptAlert*>(&alert))
        prompt->plainTextField().becomeFirstResponder();
}

void ManualControlsView::typedValueEntered(int tag, ui::TextField& field)
{
    // strtod reads the leading number, and empty or non-numeric text gives 0, which is then
    // checked like any value: the shutter rejects it and focus accepts it.
    const double value = std::strtod(field.text().c_str(), nullptr);
    // The tag is checked so a foreign or unset tag cannot index the rows.
    if (tag >= 0 && tag < controlCount)
        applyTypedValue(Control(tag), value);
    // Info and every title are refreshed whether or not the value was taken, so the titles match
    // the sliders.
    updateInfoObjectWithNewValues();
    updateValueText();
    field.resignFirstResponder();
}

void ManualControlsView::populateWithManualControlsInfo(const std::optional<ManualControlsInfo>& info)
{
    // Camera writes are turned off before the empty check, so even nullopt leaves the sliders
    // detached from the camera.
    m_shouldUpdateCaptureDevice = false;
    if (!info)
        return;
    m_info = *info;
    // Only the sliders change; the titles stay as they were until updateValueText or a refresh.
    slider(Focus).setValue(m_info.focalDistance);
    slider(Shutter).setValue(m_info.shutterSpeed);
    slider(ISO).setValue(m_info.iso);
    slider(Bias).setValue(m_info.bias);
    slider(Temperature).setValue(m_info.temperature);
    slider(Tint).setValue(m_info.tint);
}

bool ManualControlsView::applyTypedValue(Control control, double value)
{
    if (control == Shutter) {
        // The denominator is checked before dividing, so 0 never reaches 1.0 / value.
        if (!shutterDenominators.contains(value))
            return false;
        const shuttercurve::Limits limits = shutterLimits();
        // For example, 250 gives 0.004 s, which must also lie within the format's exposure limits.
        const double duration = 1.0 / value;
        if (duration < limits.min || duration > limits.max)
            return false;
        // The slider moves to the matching curve position first, and the write recomputes the
        // duration from that position.
        const float position = shuttercurve::positionForDuration(duration, limits);
        slider(Shutter).setValue(position);
        return updateExposureWithValue(position);
    }
    if (!range(control).contains(value))
        return false;
    // The slider moves even if the camera write below fails.
    slider(control).setValue(value);
    switch (control) {
    case Focus: return updateLensPosition(float(value));
    case ISO: return updateISOWithValue(float(value));
    case Bias: return updateBiasWithValue(float(value));
    case Temperature: return updateTemperatureWithValue(float(value));
    case Tint: return updateTintWithValue(float(value));
    default: return false;
    }
}

void ManualControlsView::lockSwitchChanged()
{
    // The flag mirrors the switch, and the label then offers the opposite action.
    m_manualControlViewLocked = m_tapLockSwitch->isOn();
    m_tapLockLabel->setText(localized(m_manualControlViewLocked ? "Enable Ae/f Taps:" : "Disable Ae/f Taps:"));
    // Flipping the switch either way counts as taking over, which stops camera-driven slider
    // updates.
    m_focusExposureLocked = true;
    if (auto delegate = m_delegate.lock())
        delegate->manualContrlDidLock(*this);
}

// Observing the camera -------------------------------------------------------------------------------------

void ManualControlsView::setHidden(bool hidden)
{
    ui::View::setHidden(hidden);
    // A hidden panel stops listening; showing it again registers only when nothing is registered.
    if (hidden)
        removeObservers();
    else if (!isObserverAdded())
        addObservers();
}

void ManualControlsView::addObservers()
{
    auto camera = device();
    // With no camera nothing is registered and isObserverAdded stays false.
    if (!camera)
        return;
    std::weak_ptr<ManualControlsView> weak = std::static_pointer_cast<ManualControlsView>(shared_from_this());
    using Key = av::CaptureDevice::Key;
    for (Key key : {Key::LensPosition, Key::ExposureDuration, Key::ISO, Key::ExposureTargetOffset,
                    Key::DeviceWhiteBalanceGains}) {
        // The camera tells on the thread that changed it; the sliders are redrawn on the main thread.
        m_observers.emplace_back(camera, camera->addObserver(key, [weak](av::CaptureDevice&) {
            dispatch::mainQueue().async([weak] {
                // The weak pointer is rechecked on the main queue because the panel may be
                // destroyed before the block runs.
                if (auto panel = weak.lock())
                    panel->deviceChanged();
            });
        }));
    }
}

void ManualControlsView::removeObservers()
{
    // Devices already destroyed are skipped, and clearing the list makes isObserverAdded false.
    for (auto& [camera, token] : m_observers)
        if (auto observed = camera.lock())
            observed->removeObserver(token);
    m_observers.clear();
}

void ManualControlsView::deviceChanged()
{
    // Once the user has taken over, or while the panel is hidden, camera changes no longer move
    // the sliders.
    if (m_focusExposureLocked || isHidden())
        return;
    setDefaultValuesToSliders();
}
