/*
 * Asks through one reusable alert before deleting, then removes the batch's photos from the store
 * and reports progress and failure through the host callbacks. deleteWarning fills the batch and
 * shows the question. The alert's Yes reaches deletePhotos through alertViewClickedButtonAtIndex,
 * and No reaches the host's cancelled. setUp must run before deleteWarning, since the question's
 * text is set on the alert it makes.
 */
#include "src/Classes/Review/ReviewDeletion.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewBatch.h"

#include <cstdio>

void ReviewDeletion::setUp()
{
    // Title and message start empty, and deleteWarning fills them before each showing; the alert
    // keeps only a weak reference to this delegate.
    m_alert = std::make_shared<ui::AlertView>("", "", weak_from_this(), localized("No"),
                                              std::vector<std::string>{localized("Yes")});
}

void ReviewDeletion::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    // Any button other than Yes counts as a cancel.
    if (buttonIndex == alert.firstOtherButtonIndex())
        return deletePhotos();
    m_host.cancelled();
}

void ReviewDeletion::reset()
{
    // A question still on screen is dismissed without animation before the alert is dropped.
    if (m_alert && m_alert->isVisible())
        m_alert->dismissWithClickedButtonIndex(-1, false);
    m_alert.reset();
}

void ReviewDeletion::deleteWarning(const std::vector<PreviewEntry>* entries)
{
    // The batch is the save's own list while it runs, and its photos are still to be read.
    if (m_host.saveRunning()) {
        zlog::warning("review: photos are not deleted while a save to the photo library reads them");
        return;
    }
    // Example: three entries with photos give a count of 3 and the plural question; a count of
    // zero shows nothing.
    const size_t count = m_batch.populateSelection(entries).size();
    if (count == 0)
        return;
    if (count == 1) {
        m_alert->setTitle(localized("Delete Image"));
        m_alert->setMessage(localized("Are you sure you want to delete this image?"));
    } else {
        char text[256];
        // The plural message is built in a 256-byte buffer, and the finished text is then passed
        // through localized again.
        std::snprintf(text, sizeof text, "%s %d %s?", localized("Are you sure you want to delete these").c_str(),
                      int(count), localized("images").c_str());
        m_alert->setTitle(localized("Delete Images"));
        m_alert->setMessage(localized(text));
    }
    m_alert->show();
}

void ReviewDeletion::deletePhotos()
{
    const ReviewBatch::Items& batch = m_batch.items();
    // With an empty batch the user is prompted to select and the folder title is refreshed;
    // nothing is removed and deletionStarted is not called.
    if (batch.empty()) {
        m_host.showPrompt("Please Select Images\nto Delete");
        return m_host.updateFolderTitle();
    }
    m_host.deletionStarted(localized(batch.size() == 1 ? "Deleting Photo..." : "Deleting Selected Photos..."));
    // The batch's items are converted to PhotoItem pointers for the store.
    std::vector<std::shared_ptr<PhotoItem>> photos(batch.begin(), batch.end());
    // A photo the store no longer holds is left alone; the others are still removed.
    if (Result<void> removed = m_store.removePhotos(photos); !removed) {
        zlog::warning("Not every photo could be deleted: ", removed.error().message);
        m_host.showErrorAlert(
            localized("Delete Failed"),
            localized("Some photos could not be deleted from your device. They are still in the app."));
    }
    // deletionEnded runs even after a partial failure, so the screen shows what is left.
    m_host.deletionEnded();
}

void ReviewDeletion::eraseCurrentFolderContents()
{
    // Uses the host's shown photos as they are now; a failure is logged as an error and reported,
    // with no progress callbacks.
    if (Result<void> erased = m_store.removePhotos(m_host.shownPhotos()); !erased) {
        zlog::error("The photos shown were not all erased: ", erased.error().message);
        m_host.showErrorAlert(
            localized("Delete Failed"),
            localized("Some photos could not be erased from your device. They are still in the app."));
    }
}
