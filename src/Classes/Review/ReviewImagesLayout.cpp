// The review screen's layout: the bars as the screen stands, the grid's columns for the orientation, and the
// parts placed again after a rotation.
#include "src/Classes/Review/ReviewImages.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Review/ReviewTurboTable.h"

// Gathers what the bars need to draw themselves. The folder number is set only when the current
// group index is inside the group list; otherwise the state keeps its default.
ReviewBars::State ReviewImages::barState() const
{
    ReviewBars::State state;
    state.selectingPhotos = selectingPhotos();
    state.selected = m_grid->selectedCount();
    state.foldersOn = foldersOn();
    const int group = m_store.currentGroupIndex();
    const auto groups = m_store.groups();
    if (group >= 0 && size_t(group) < groups.size())
        state.folderNumber = groups[size_t(group)]->iden();
    return state;
}

void ReviewImages::barAction(ReviewBars::Action action)
{
    // Maps each bar action to the screen method that handles it. Delete and Share act on the
    // grid's selection, because they pass no preview entries.
    switch (action) {
    case ReviewBars::Action::Done: return doneClicked();
    case ReviewBars::Action::SelectAll: return selectAllOrNone();
    case ReviewBars::Action::Preview: return previewPhotos();
    case ReviewBars::Action::Delete: return deleteWarning(nullptr);
    case ReviewBars::Action::Share: return saveWarning(nullptr);
    case ReviewBars::Action::Back: return backClicked();
    case ReviewBars::Action::Dice: return diceClicked();
    }
}

void ReviewImages::setupNavBarAndToolBarForActionMode(bool action)
{
    // Nothing leaves action mode.
    if (!action || !m_bars->place())
        return;
    if (m_shareSide && m_shareSide->optionsPanelVisible())
        setBarsTouchable(false);
}

void ReviewImages::setBarsTouchable(bool touchable)
{
    // A running save keeps both the bars and the grid untouchable whatever the caller asks for.
    touchable = touchable && !saveRunning();
    m_bars->setTouchable(touchable);
    if (UIFullScreenPicker* grid = picker())
        grid->pickerView().setUserInteractionEnabled(touchable);
}

uint32_t ReviewImages::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait | ui::InterfaceOrientationMask::Landscape;
}

void ReviewImages::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double)
{
    preadjustCoordinates(orientation);
}

void ReviewImages::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { adjustViewCoordinates(); }

void ReviewImages::preadjustCoordinates(ui::InterfaceOrientation orientation)
{
    // Interaction is switched off first. During a save the layout is not touched, and
    // adjustViewCoordinates turns interaction back on after the turn.
    view().setUserInteractionEnabled(false);
    if (savingPhotos())
        return;
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    orientationChanged(orientation);
}

void ReviewImages::orientationChanged(ui::InterfaceOrientation orientation)
{
    // The flag keeps a nested call from recomputing the constants while they are being set. The
    // turbo table frame below is reset on every call.
    if (!m_performingLayout) {
        m_performingLayout = true;
        setupConstantsForInterfaceOrientation(orientation);
        m_performingLayout = false;
        setBarsTouchable(true);
    }
    setupFrameForTurboTable();
}

void ReviewImages::setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    const bool large = UserDefaults::standardUserDefaults().integerForKey(keys::previewThumbnail) != 0;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeRight
        || orientation == ui::InterfaceOrientation::LandscapeLeft;
    if (ui::Device::current().isPad())
        m_numberOfColumns = landscape ? (large ? 4 : 8) : (large ? 3 : 6);
    else
        m_numberOfColumns = landscape ? (large ? 3 : 6) : (large ? 2 : 4);
}

void ReviewImages::adjustViewCoordinates()
{
    view().setUserInteractionEnabled(true);
    // The bars are rebuilt first. The share panel and the popup may then switch touchability off
    // again, so their checks come after.
    setupNavBarAndToolBarForActionMode(m_isInActionMode);
    if (m_shareSide) {
        m_shareSide->adjustCoordinates();
        if (m_shareSide->optionsPanelVisible())
            setBarsTouchable(false);
    }
    // The progress popup shown over this screen is centred again.
    ui::View* popup = m_host.popupView ? m_host.popupView() : nullptr;
    if (popup && popup->superview() == &view() && !popup->isHidden()) {
        const Rect b = view().bounds();
        // Places the popup's frame around the centre of the new bounds. For example, a view 480
        // high gives a y of 185.
        popup->setFrame({b.width() / 2 - 100, b.height() / 2 - 55, 203, 124});
        setBarsTouchable(false);
    }
}

void ReviewImages::setupFrameForTurboTable()
{
    if (!m_turboTable)
        return;
    if (auto table = m_turboTable->tableView()) {
        const Rect b = view().bounds();
        // For example, bounds of 768×1024 give {0, 40, 768, 944}.
        table->setFrame({0, 40, b.width(), b.height() - 80});
    }
}
