// The review screen's batch, which deletion, saving and the share side act on, and the screen's report once
// they are done with it.
#include "src/Classes/Review/ReviewImages.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewPreview.h"
#include "src/Classes/Review/ReviewShareSide.h"

const std::vector<std::shared_ptr<FilterPhotoItem>>&
ReviewImages::populateSelection(const std::vector<PreviewEntry>* entries)
{
    // The batch is rebuilt from scratch on every call, so nothing from an earlier action carries
    // over.
    m_operatingItems.clear();
    if (entries) {
        // Preview entries without an item are skipped. Each remaining entry becomes a photo paired
        // with that entry's filter.
        for (const PreviewEntry& entry : *entries)
            if (entry.item)
                m_operatingItems.push_back(std::make_shared<FilterPhotoItem>(*entry.item, entry.filter));
    } else {
        m_operatingItems = m_grid->selectedBatch();
    }
    // The reference is to a member, so it stays valid only until the next call replaces the batch.
    return m_operatingItems;
}

void ReviewImages::setShareSide(std::shared_ptr<ReviewShareSide> side)
{
    m_shareSide = std::move(side);
    // The new side is attached to this screen. Passing null just detaches the screen from any
    // side.
    if (m_shareSide)
        m_shareSide->attach(*this);
}

void ReviewImages::saveWarning(const std::vector<PreviewEntry>* entries)
{
    populateSelection(entries);
    // Without a share side the save cannot go on, so the preview's pending save request is dropped
    // instead of being left open.
    if (m_shareSide)
        return m_shareSide->animateToShowExportView(*this);
    zlog::warning("The share side is not available");
    m_preview->dropSaveRequest();
}

void ReviewImages::shareCancelled() { m_preview->dropRequests(); }

void ReviewImages::afterDeletion()
{
    updatePhotosPicker();
    view().setUserInteractionEnabled(true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setUserInteractionEnabled(false);
    m_animatorView->setHidden(true);
    // If the deletion left no photos, the screen dismisses itself. Otherwise the arrays and bars
    // are refreshed for the photos that remain.
    if (m_store.loadedPhotos().empty())
        dismissMe(false);
    else
        updateArrays();
    updateFolderTitle();
}

void ReviewImages::showErrorAlert(const std::string& title, const std::string& message)
{
    auto alert =
        std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
    // Holding the alert in a member keeps it alive while it is shown; a new error alert replaces
    // the old one.
    m_errorAlerts = {alert};
    alert->show();
}

void ReviewImages::updateArrays()
{
    checkForSelectAllNone();
    // Runs in this order: the selection state is settled first, then the layout is redone, the
    // popup is removed, and the bars are rebuilt. The preview is told the request finished only at
    // the very end.
    orientationChanged(currentOrientation());
    if (m_host.removePopup)
        m_host.removePopup();
    view().setUserInteractionEnabled(true);
    setupNavBarAndToolBarForActionMode(m_isInActionMode);
    m_preview->reportRequestDone();
}

void ReviewImages::applyFilter(const std::shared_ptr<FilterItem>& filter, Image image,
                               std::function<void(Image image, bool unchanged)> completion)
{
    filterImage(*m_filters, filter, std::move(image), std::move(completion));
}

void ReviewImages::filterImage(ReviewFilters& filters, const std::shared_ptr<FilterItem>& filter, Image image,
                               std::function<void(Image image, bool unchanged)> completion)
{
    // With no image or the no-filter choice, the completion runs at once with the image unchanged.
    // An empty completion is simply skipped.
    if (!image || filters.isNoFilter(filter)) {
        if (completion)
            completion(std::move(image), true);
        return;
    }
    // Otherwise the conversion result is passed on with unchanged set to false.
    filters.convert(filter, std::move(image), [completion = std::move(completion)](Image converted) {
        if (completion)
            completion(std::move(converted), false);
    });
}
