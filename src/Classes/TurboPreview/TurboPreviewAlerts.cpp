/*
 * Builds each alert and shows it at once. The questions get this object as their delegate and a
 * tag, and their dismissal is routed by tag to the Actions callbacks. The two notices carry
 * neither a delegate nor a tag, so closing them reaches no handler here.
 */
#include "src/Classes/TurboPreview/TurboPreviewAlerts.h"

#include "platform/foundation/Bundle.h"

void TurboPreviewAlerts::askFinished()
{
    auto alert = std::make_shared<ui::AlertView>(
        localized("Finished?"),
        localized("Are you DONE reviewing your\nimages? UNSAVED images will\nbe ERASED from memory!"), weak_from_this(),
        localized("Cancel"), std::vector<std::string>{localized("Yes")});
    alert->setTag(tagDoneAlert);
    alert->show();
}

void TurboPreviewAlerts::askSingleOrAllSelected()
{
    auto alert = std::make_shared<ui::AlertView>(
        localized("Single or All Selected"),
        localized("Do you want to SAVE this image\nor all images currently selected?"), weak_from_this(), std::nullopt,
        std::vector<std::string>{localized("Single"), localized("All Selected")});
    // Cancel is added after Single and All Selected, so those two keep button indexes 0 and 1,
    // which the handler below relies on.
    alert->setCancelButtonIndex(alert->addButtonWithTitle(localized("Cancel")));
    alert->setTag(tagSaveAlert);
    alert->show();
}

void TurboPreviewAlerts::showNoSelectedImages()
{
    auto alert =
        std::make_shared<ui::AlertView>(localized("No selected Images"), localized("Please select some images first."),
                                        std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
    alert->show();
}

void TurboPreviewAlerts::showNoImagesSelected()
{
    auto none = std::make_shared<ui::AlertView>(localized("No Images Selected"), "",
                                                std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
    none->show();
}

void TurboPreviewAlerts::tellUnreadable()
{
    auto alert = std::make_shared<ui::AlertView>(
        localized("Cannot Show Recording"),
        localized("This Turbo recording cannot be read, so its frames cannot be shown or saved.\nErase removes it "
                  "from the phone; OK keeps it."),
        weak_from_this(), localized("OK"), std::vector<std::string>{localized("Erase")});
    alert->setTag(tagUnreadableAlert);
    alert->show();
}

void TurboPreviewAlerts::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex)
{
    if (alert.tag() == tagUnreadableAlert) {
        // Erase is the only other button, so it finishes. OK, the cancel button, leaves with the
        // recording kept.
        if (buttonIndex == alert.firstOtherButtonIndex())
            m_actions.finish();
        else
            m_actions.leave();
        return;
    }
    if (alert.tag() == tagDoneAlert) {
        // Only Yes acts; Cancel leaves the preview as it was.
        if (buttonIndex == alert.firstOtherButtonIndex())
            m_actions.finish();
        return;
    }
    // Cancel (index 2), any out-of-range index and any untagged alert do nothing.
    if (alert.tag() != tagSaveAlert || buttonIndex > 1 || buttonIndex < 0)
        return;
    if (buttonIndex == 0)
        m_actions.saveShownFrame();
    else
        m_actions.saveMarkedFrames();
}
