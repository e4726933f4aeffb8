#pragma once
#include "platform/ui/app/ViewController.h"

// The custom alerts' window's root: the rotation policy (free on a tablet or when allowed, else portrait) and
// re-centring a picture alert when the interface turns.
class PZAlertViewController : public ui::ViewController {
public:
    explicit PZAlertViewController(bool allowRotate = false) : m_allowRotate(allowRotate) {}

    bool allowRotate() const { return m_allowRotate; }
    void setAllowRotate(bool allow) { m_allowRotate = allow; }

    void loadView() override;
    bool shouldAutorotate() const override;
    uint32_t supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    bool prefersStatusBarHidden() const override { return true; }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

private:
    bool m_allowRotate;
};
