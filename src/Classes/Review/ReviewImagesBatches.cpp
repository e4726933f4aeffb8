#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewShareSide.h"

#include <cstdio>

const std::vector<std::shared_ptr<FilterPhotoItem>>&
ReviewImages::populateSelection(const std::vector<PreviewEntry>* entries)
{
    m_operatingItems.clear();
    if (entries) {
        for (const PreviewEntry& entry : *entries)
            if (entry.item)
                m_operatingItems.push_back(std::make_shared<FilterPhotoItem>(*entry.item, entry.filter));
    } else if (m_selectingPhotos) {
        for (const auto& photo : getSelectedPhotoItems())
            m_operatingItems.push_back(std::make_shared<FilterPhotoItem>(*photo, m_filterItem));
    } else {
        const auto loaded = m_store.loadedPhotos();
        if (size_t(m_selectedPhotoIndex) < loaded.size())
            for (const auto& variant : getSelectedFilterItems())
                m_operatingItems.push_back(
                    std::make_shared<FilterPhotoItem>(*loaded[size_t(m_selectedPhotoIndex)], variant));
    }
    return m_operatingItems;
}

void ReviewImages::previewPhotos()
{
    Analytics::shared().logEvent("preview_photo");
    if (!m_picker || m_picker->selectedIndexes().empty())
        return showPrompt("Please Select Images\nto Preview");
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setUserInteractionEnabled(false);
    std::weak_ptr<ReviewImages> weak = self();
    dispatch::mainQueue().after(previewDelay, [weak] {
        if (auto screen = weak.lock())
            screen->openFullImagePreview();
    });
}

void ReviewImages::setShareSide(std::shared_ptr<ReviewShareSide> side)
{
    m_shareSide = std::move(side);
    if (m_shareSide)
        m_shareSide->attach(*this);
}

void ReviewImages::saveWarning(const std::vector<PreviewEntry>* entries)
{
    populateSelection(entries);
    if (m_shareSide)
        return m_shareSide->animateToShowExportView(*this);
    zlog::warning("The share side is not available");
    m_isSaveNotif = false;
}

void ReviewImages::shareCancelled()
{
    m_isSaveNotif = false;
    m_isDeleteNotif = false;
}

void ReviewImages::deleteWarning(const std::vector<PreviewEntry>* entries)
{
    // The batch is the save's own list while it runs, and its photos are still to be read.
    if (m_saveRunning) {
        zlog::warning("review: photos are not deleted while a save to the photo library reads them");
        return;
    }
    populateSelection(entries);
    const size_t count = m_operatingItems.size();
    if (count == 0)
        return;
    if (count == 1) {
        m_deleteAlertView->setTitle(localized("Delete Image"));
        m_deleteAlertView->setMessage(localized("Are you sure you want to delete this image?"));
    } else {
        char text[256];
        std::snprintf(text, sizeof text, "%s %d %s?", localized("Are you sure you want to delete these").c_str(),
                      int(count), localized("images").c_str());
        m_deleteAlertView->setTitle(localized("Delete Images"));
        m_deleteAlertView->setMessage(localized(text));
    }
    m_deleteAlertView->show();
}

void ReviewImages::deletePhotos()
{
    if (m_operatingItems.empty()) {
        showPrompt("Please Select Images\nto Delete");
        return updateFolderTitle();
    }
    view().setUserInteractionEnabled(false);
    if (m_host.addPopup)
        m_host.addPopup(true, "",
                        localized(m_operatingItems.size() == 1 ? "Deleting Photo..." : "Deleting Selected Photos..."),
                        view());
    std::vector<std::shared_ptr<PhotoItem>> photos(m_operatingItems.begin(), m_operatingItems.end());
    // A photo the store no longer holds is left alone; the others are still removed.
    if (Result<void> removed = m_store.removePhotos(photos); !removed) {
        zlog::warning("Not every photo could be deleted: ", removed.error().message);
        showErrorAlert(localized("Delete Failed"),
                       localized("Some photos could not be deleted from your device. They are still in the app."));
    }
    updatePhotosPicker();
    view().setUserInteractionEnabled(true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setUserInteractionEnabled(false);
    m_animatorView->setHidden(true);
    if (m_store.loadedPhotos().empty())
        dismissMe(false);
    else
        updateArrays();
    updateFolderTitle();
}

void ReviewImages::eraseCurrentFolderContents()
{
    const int group = m_store.currentGroupIndex();
    Result<void> erased = group == -1 ? m_store.removeAll() : m_store.removeGroupAtIndex(size_t(std::max(group, 0)));
    if (!erased) {
        zlog::error("The folder was not erased: ", erased.error().message);
        showErrorAlert(localized("Delete Failed"),
                       localized("Some photos could not be erased from your device. They are still in the app."));
    }
}

void ReviewImages::showErrorAlert(const std::string& title, const std::string& message)
{
    auto alert =
        std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
    m_errorAlerts = {alert};
    alert->show();
}

void ReviewImages::updateArrays()
{
    checkForSelectAllNone();
    orientationChanged(currentOrientation());
    if (m_host.removePopup)
        m_host.removePopup();
    view().setUserInteractionEnabled(true);
    setupNavBarAndToolBarForActionMode(m_isInActionMode);
    if (m_isSaveNotif || m_isDeleteNotif) {
        m_isSaveNotif = false;
        m_isDeleteNotif = false;
        NotificationCenter::defaultCenter().post(saveDeleteCompletedNotification, this);
    }
}

// The photo browser's requests --------------------------------------------------------------------------------

std::vector<PreviewEntry> ReviewImages::entriesFrom(const Notification& notification, const char* key) const
{
    std::vector<PreviewEntry> entries;
    if (!m_photoBrowser)
        return entries;
    const auto& all = m_photoBrowser->arrayPhotos();
    auto add = [&](const plist::Value& value) {
        const int64_t index = value.integerPtr() ? *value.integerPtr() : -1;
        if (index >= 0 && size_t(index) < all.size())
            entries.push_back(all[size_t(index)]);
        else
            zlog::warning("The photo browser named no entry ", index);
    };
    const auto found = notification.userInfo.find(key);
    if (found == notification.userInfo.end())
        return entries;
    if (const plist::Array* indexes = found->second.arrayPtr())
        for (const plist::Value& value : *indexes)
            add(value);
    else
        add(found->second);
    return entries;
}

void ReviewImages::previewImageSelectUnselect(const Notification& notification)
{
    const std::vector<PreviewEntry> entries = entriesFrom(notification, NewPhotoBrowser::entryIndexKey);
    if (entries.empty())
        return;
    const PreviewEntry& entry = entries.front();
    auto toggle = [](auto& memory, const auto& value) {
        if (!value)
            return;
        if (auto found = std::find(memory.begin(), memory.end(), value); found != memory.end())
            memory.erase(found);
        else
            memory.push_back(value);
    };
    if (m_selectingPhotos)
        toggle(m_photoItems, entry.item);
    else
        toggle(m_filterItems, entry.filter);
}

void ReviewImages::previewImageSaved(const Notification& notification)
{
    m_isSaveNotif = true;
    m_selectingPhotos ? updatePhotosPicker() : updateFiltersPicker(false);
    const std::vector<PreviewEntry> entries = entriesFrom(notification, NewPhotoBrowser::selectedEntriesKey);
    // "All" with nothing selected: nothing to do, and the browser is told so, or it would wait for ever.
    if (entries.empty())
        return updateArrays();
    saveWarning(&entries);
}

void ReviewImages::previewImageDeleted(const Notification& notification)
{
    m_isDeleteNotif = true;
    m_selectingPhotos ? updatePhotosPicker() : updateFiltersPicker(false);
    const std::vector<PreviewEntry> entries = entriesFrom(notification, NewPhotoBrowser::selectedEntriesKey);
    // "All" with nothing selected: nothing to do, and the browser is told so, or it would wait for ever.
    if (entries.empty())
        return updateArrays();
    deleteWarning(&entries);
}
