/*
 * Lays out the review screen. It places the bars for the action mode, decides whether the bars and
 * the grid's picker take touches, and derives the grid's columns and thumbnail width from the
 * device idiom, the orientation and the previewThumbnail setting. preadjustCoordinates runs before
 * a turn and adjustViewCoordinates after it, placing the share side, the popup and the turbo table
 * again. setBarsTouchable checks the saver and the share side, so a request to free the bars is
 * overridden while a save or share job runs.
 */
#include "src/Classes/Review/ReviewLayout.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/ViewController.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Review/ReviewBars.h"
#include "src/Classes/Review/ReviewGrid.h"
#include "src/Classes/Review/ReviewSaving.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Review/ReviewTurboTable.h"

// Null when the screen is not inside a navigation controller.
ui::NavigationBar* ReviewLayout::toolbar() const
{
    ui::NavigationController* navigation = m_screen.navigationController();
    return navigation ? &navigation->toolbar() : nullptr;
}

// When m_bars.place() fails, the touch state is left as it was. An open options panel keeps the
// bars locked.
void ReviewLayout::setupNavBarAndToolBarForActionMode(bool action)
{
    // Nothing leaves action mode, but the bars for it are made all the same.
    if (!action) {
        m_bars.placeWithoutActionMode();
        return;
    }
    if (!m_bars.place())
        return;
    if (ReviewShareSide* side = m_host.shareSide(); side && side->optionsPanelVisible())
        setBarsTouchable(false);
}

void ReviewLayout::selectAndExport()
{
    m_isInActionMode = true;
    placeBars();
    if (ui::NavigationController* navigation = m_screen.navigationController())
        navigation->setToolbarHidden(false);
}

void ReviewLayout::setBarsTouchable(bool touchable)
{
    // A save, or a job of the share side (a movie made for sharing, a mail, an upload), holds the bars until it
    // ends: a layout meanwhile (the share sheet going away, a turn) must not free them under its popup.
    const ReviewShareSide* side = m_host.shareSide();
    // For example, setBarsTouchable(true) during a save still passes false to the bars and the
    // grid.
    touchable = touchable && !m_saving.saveRunning() && !(side && side->jobRunning());
    m_bars.setTouchable(touchable);
    if (UIFullScreenPicker* grid = m_grid.picker())
        grid->pickerView().setUserInteractionEnabled(touchable);
}

// During a multi-photo save this returns early, so the columns are not recomputed and the view
// stays non-interactive until adjustViewCoordinates turns it back on.
void ReviewLayout::preadjustCoordinates(ui::InterfaceOrientation orientation)
{
    m_screen.view().setUserInteractionEnabled(false);
    if (m_saving.savingPhotos())
        return;
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    orientationChanged(orientation);
}

void ReviewLayout::orientationChanged(ui::InterfaceOrientation orientation)
{
    // A call made while the constants are being set skips recomputing them and only sets the turbo
    // table's frame.
    if (!m_performingLayout) {
        m_performingLayout = true;
        setupConstantsForInterfaceOrientation(orientation);
        m_performingLayout = false;
        setBarsTouchable(true);
    }
    setupFrameForTurboTable();
}

void ReviewLayout::setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    const bool large = UserDefaults::standardUserDefaults().integerForKey(keys::previewThumbnail) != 0;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeRight
        || orientation == ui::InterfaceOrientation::LandscapeLeft;
    // On a phone in portrait, large thumbnails give 2 columns and small ones 4. On a pad in
    // landscape, they give 4 and 8.
    if (ui::Device::current().isPad())
        m_numberOfColumns = landscape ? (large ? 4 : 8) : (large ? 3 : 6);
    else
        m_numberOfColumns = landscape ? (large ? 3 : 6) : (large ? 2 : 4);
}

// The width does not depend on the orientation: 128 or 256 on a pad, 80 or 160 on a phone.
double ReviewLayout::thumbnailCellSize()
{
    const bool large = UserDefaults::standardUserDefaults().integerForKey(keys::previewThumbnail) != 0;
    if (ui::Device::current().isPad())
        return large ? 256 : 128;
    return large ? 160 : 80;
}

void ReviewLayout::adjustViewCoordinates()
{
    ui::View& view = m_screen.view();
    view.setUserInteractionEnabled(true);
    placeBars();
    if (ReviewShareSide* side = m_host.shareSide()) {
        side->adjustCoordinates();
        side->rotateVideoPopup();
        if (side->optionsPanelVisible())
            setBarsTouchable(false);
    }
    // The progress popup shown over this screen is centred again.
    ui::View* popup = m_host.popupView ? m_host.popupView() : nullptr;
    // The popup stays as it is unless it is shown on this screen's own view. A visible popup means
    // a job is running, so the bars are locked again after placeBars.
    if (popup && popup->superview() == &view && !popup->isHidden()) {
        const Rect b = view.bounds();
        popup->setFrame({b.width() / 2 - 100, b.height() / 2 - 55, 203, 124});
        setBarsTouchable(false);
    }
}

// The table leaves a 40-point band at the top and another at the bottom, since its height is the
// view's minus 80.
void ReviewLayout::setupFrameForTurboTable()
{
    ReviewTurboTable* turbo = m_host.turboTable();
    if (!turbo)
        return;
    if (auto table = turbo->tableView()) {
        const Rect b = m_screen.view().bounds();
        table->setFrame({0, 40, b.width(), b.height() - 80});
    }
}
