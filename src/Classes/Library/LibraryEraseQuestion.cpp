/*
 * Builds the "Finished?" alert with this object as its delegate through a weak reference, and
 * shows it on request. On Yes it erases the photos m_shown returns, logs any failure, and then
 * runs m_erased either way.
 */
#include "src/Classes/Library/LibraryEraseQuestion.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

void LibraryEraseQuestion::prepare()
{
    m_alertView = std::make_shared<ui::AlertView>(
        localized("Finished?"),
        localized("Are you DONE reviewing your\nimages? UNSAVED images will\nbe ERASED from memory!"), weak_from_this(),
        localized("Cancel"), std::vector<std::string>{localized("Yes")});
}

void LibraryEraseQuestion::show()
{
    if (m_alertView)
        m_alertView->show();
}

void LibraryEraseQuestion::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    // Cancel, and any other alert, stop here.
    if (&alert != m_alertView.get() || buttonIndex != alert.firstOtherButtonIndex())
        return;
    if (Result<void> erased = m_store.removePhotos(m_shown()); !erased)
        zlog::error("The folders shown were not all erased: ", erased.error().message);
    m_erased();
}
