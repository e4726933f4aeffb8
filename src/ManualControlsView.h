#pragma once
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/views/View.h"
#include "src/Classes/ManualControls/ShutterCurve.h"
#include "src/ManualControlsInfo.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ManualControlsView;
class ValuePromptAlert;
namespace ui {
class Button;
class Label;
class Slider;
class Switch;
}

// The capture screen hears from the panel when a value reached the camera and when the tap lock flipped.
class ManualControlsViewDelegate {
public:
    virtual ~ManualControlsViewDelegate() = default;
    virtual void manualContrlDidUpdateValues(ManualControlsView& panel) = 0;
    virtual void manualContrlDidLock(ManualControlsView& panel) = 0;
};

// The floating manual-controls panel: focus (lens position), shutter (on a fifth-power curve), ISO, exposure
// bias, white-balance temperature and tint, each a slider with a value button that asks for a typed value;
// and a switch that turns the preview's taps into a plain focus and exposure lock. It reads the camera when
// opened and, while shown, whenever the camera's values change (unless the user has taken over); it writes
// the camera only under a configuration lock it obtained, and reports a value as applied only then. Each
// value has one range, used by its slider, its prompt and the check of a typed value. Main thread.
class ManualControlsView : public ui::View, public ui::AlertViewDelegate, public ui::AlertPanelViewDelegate {
public:
    enum Control { Focus = 0, Shutter, ISO, Bias, Temperature, Tint, controlCount };
    struct Range {
        double min = 0, max = 1;
        bool contains(double value) const { return value >= min && value <= max; }
    };

    static constexpr int panelTag = 2351;
    static constexpr double width = 370;
    static constexpr double height = 300;
    // A panel lower than `height` lays its rows out closer together, down to this height; one narrower than
    // `width` shortens its sliders, so that every title shows whole (a 320-point phone).
    static constexpr double compactHeight = 226;
    static constexpr int32_t exposureTimescale = 1000000000;

    static std::shared_ptr<ManualControlsView> create(const Rect& frame);
    explicit ManualControlsView(const Rect& frame);
    ~ManualControlsView() override;

    void setDelegate(std::weak_ptr<ManualControlsViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void setVideoDevice(std::weak_ptr<av::CaptureDevice> device);
    bool isFocusExposureLocked() const { return m_focusExposureLocked; }
    void setIsFocusExposureLocked(bool locked) { m_focusExposureLocked = locked; }
    bool isManualControlViewLocked() const { return m_manualControlViewLocked; }
    bool shouldUpdateCaptureDevice() const { return m_shouldUpdateCaptureDevice; }
    bool isObserverAdded() const { return !m_observers.empty(); }

    // Reads the camera afresh; slider moves then reach the camera.
    void refreshDataFromCurrentDevice();
    void configureManualSliders();
    void setDefaultValuesToSliders();
    void updateInfoObjectWithNewValues();
    void updateValueText();
    ManualControlsInfo manualControlsInfo();

    // One range per value: slider, prompt and typed-value check.
    Range range(Control control) const;

    // A slider moved (its value-changed action).
    void sliderChanged(Control control);
    // The camera writes; each answers whether the camera took the value.
    bool updateLensPosition(float position);
    bool updateExposureWithValue(float position);
    bool updateISOWithValue(float iso);
    bool updateBiasWithValue(float bias);
    bool updateTemperatureWithValue(float temperature);
    bool updateTintWithValue(float tint);
    bool setWhiteBalanceGains(av::WhiteBalanceGains gains);

    // The value button: a prompt for a typed value, answered through the alert delegate.
    void showValuePrompt(Control control);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // The same typed value through the alert package's numeric prompt: the control's title, its limits as the
    // field's placeholder, Cancel and OK.
    void showUpdateValuePromptforControlType(Control control, const std::string& title, const std::string& limits);
    void alertPanelViewClickedButtonAtIndex(ui::AlertPanelView& alert, int buttonIndex) override;
    void didPresentAlertPanelView(ui::AlertPanelView& alert) override;
    // Shows stored values without touching the camera: the sliders take the info's six values.
    void populateWithManualControlsInfo(const std::optional<ManualControlsInfo>& info);
    void lockSwitchChanged();

    void setHidden(bool hidden) override;
    void layoutSubviews() override;

    ui::Slider& slider(Control control) const { return *m_rows[control].slider; }
    ui::Button& valueButton(Control control) const { return *m_rows[control].button; }
    ui::Label& titleLabel(Control control) const { return *m_rows[control].label; }
    ui::Switch& tapLockSwitch() const { return *m_tapLockSwitch; }
    ui::Label& tapLockLabel() const { return *m_tapLockLabel; }
    const std::shared_ptr<ui::AlertView>& prompt() const { return m_prompt; }
    const std::shared_ptr<ValuePromptAlert>& numberPrompt() const { return m_numberPrompt; }

private:
    struct Row {
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::Slider> slider;
        std::shared_ptr<ui::Button> button;
    };
    void build();
    std::shared_ptr<av::CaptureDevice> device() const { return m_videoDevice.lock(); }
    shuttercurve::Limits shutterLimits() const;
    void setButtonTitle(Control control, const std::string& title);
    void setWhiteBalanceTitles(av::CaptureDevice& camera);
    void updateStateToLockedControls();
    bool applyTypedValue(Control control, double value);
    void typedValueEntered(int tag, ui::TextField& field);
    void addObservers();
    void removeObservers();
    void deviceChanged();

    std::weak_ptr<ManualControlsViewDelegate> m_delegate;
    std::weak_ptr<av::CaptureDevice> m_videoDevice;
    bool m_focusExposureLocked = false;
    bool m_manualControlViewLocked = false;
    bool m_shouldUpdateCaptureDevice = false;
    ManualControlsInfo m_info;
    std::array<Row, controlCount> m_rows;
    std::shared_ptr<ui::Label> m_tapLockLabel;
    std::shared_ptr<ui::Switch> m_tapLockSwitch;
    std::shared_ptr<ui::AlertView> m_prompt;
    std::shared_ptr<ValuePromptAlert> m_numberPrompt;
    std::vector<std::pair<std::weak_ptr<av::CaptureDevice>, av::CaptureDevice::ObserverToken>> m_observers;
};
