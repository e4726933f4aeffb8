#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Controls/AlertQueue.h"

class TurboCapture;

// The capture screen's alerts: the photo-limit alerts made once, the low-space warning, the shooting's notices,
// and the one handler that answers each by its tag. One alert at a time: one asked for while another is up
// waits for it, and is dropped when its cause has ended by then. Main thread.
class CaptureAlerts : public ui::AlertViewDelegate, public std::enable_shared_from_this<CaptureAlerts> {
public:
    // What the answers lead to, on the screen's other parts.
    struct Actions {
        std::function<bool()> runActive;
        std::function<void()> stopRun;
        std::function<void()> reviewPhotos;
        std::function<void()> showSettings;
        // The application's flag of a photo-limit alert on screen.
        std::function<void(bool)> setPhotosLimitAlertActive;
    };
    static std::shared_ptr<CaptureAlerts> create(Actions actions, std::shared_ptr<TurboCapture> turbo);

    const std::shared_ptr<ui::AlertView>& memoryLimitAlert() const { return m_memoryLimit; }
    const std::shared_ptr<ui::AlertView>& pictureLimitAlert() const { return m_pictureLimit; }
    // The default limit shows the memory alert, a limit from the settings the picture alert.
    void showPhotosLimitAlert(bool defaultLimit);
    // Asks to stop the run: it applies only while the run goes on.
    void showLowSpaceWarning();
    // A notice with one "OK" button.
    void showOKAlert(const std::string& title, const std::string& message);
    // The run has ended: the low-space warning is taken down, or never shown.
    void runEnded();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<ui::AlertView> makeAlert(const std::string& title, const std::string& message,
                                             std::optional<std::string> cancel, std::vector<std::string> buttons,
                                             int tag);

    Actions m_actions;
    std::shared_ptr<TurboCapture> m_turbo;
    std::shared_ptr<ui::AlertView> m_memoryLimit;
    std::shared_ptr<ui::AlertView> m_pictureLimit;
    std::shared_ptr<ui::AlertView> m_lowSpace;
    const std::shared_ptr<AlertQueue> m_queue = std::make_shared<AlertQueue>();
};
