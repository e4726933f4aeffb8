#pragma once
#include <memory>

namespace ui {
class Label;
class View;
}

// The two notices the capture screen puts on the controls' holder: that the camera may not be used, and that
// exposure and focus are locked. Each is made when shown and removed when hidden. Main thread.
class CaptureHolderLabels {
public:
    explicit CaptureHolderLabels(std::shared_ptr<ui::View> holder) : m_holder(std::move(holder)) {}

    // "NO CAMERA PERMISSION" in the holder's middle.
    void showNoCameraPermission(bool shown);
    // "Ae/f lock" at the holder's lower left.
    void showExposureFocusLock(bool shown);

private:
    void show(std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::Label> replacement);

    std::shared_ptr<ui::View> m_holder;
    std::shared_ptr<ui::Label> m_camNoPermLabel;
    std::shared_ptr<ui::Label> m_aefLabel;
};
