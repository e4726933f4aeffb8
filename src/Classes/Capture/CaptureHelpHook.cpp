/*
 * Decides, each time a run or auto-save ends, whether to hang the empty help overlay in the holder
 * and record that it was shown, or only to remove an overlay still there.
 */
#include "src/Classes/Capture/CaptureHelpHook.h"

#include "platform/ui/controls/Button.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Keys.h"

void CaptureHelpHook::shootingEnded(bool captureError)
{
    if (captureError || defaults().boolForKey(keys::stealthModeIsOn))
        return;
    if (defaults().boolForKey(keys::helpDisplayed690))
        return closeHelp();
    // Dropping any earlier overlay first keeps m_helpView tracking the only one in the holder.
    closeHelp();
    m_helpView = std::make_shared<ui::Button>();
    m_helpView->setAccessibilityIdentifier("helpOverlay");
    m_holder->addSubview(m_helpView);
    showHelp();
    // The flag is written after the overlay goes in, and synchronizing keeps it for later
    // launches.
    defaults().setBool(true, keys::helpDisplayed690);
    synchronizeDefaults("Help shown");
}

void CaptureHelpHook::closeHelp()
{
    if (!m_helpView)
        return;
    m_helpView->removeFromSuperview();
    m_helpView.reset();
}
