/*
 * Builds the review screen's navigation bar and toolbar buttons, keeps the bar title in step with
 * the current folder and selection count, and lays the screen out again on rotation. Each button's
 * action holds only a weak reference to the screen, so a button never keeps it alive. The toolbar
 * buttons are rebuilt on each call to setupNavBarAndToolBarForActionMode, and their enabled state
 * follows the picker's selection. Rotation runs in two steps: preadjustCoordinates before the turn
 * and adjustViewCoordinates after it. Together they recompute the grid's column count, re-place
 * the turbo table and the progress popup, and make the bars touchable again.
 */
#include "src/Classes/Review/ReviewImages.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SymbolImage.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIImageExt.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Review/ReviewTurboTable.h"

#include <cstdio>

namespace {

// Point size for every toolbar symbol image.
constexpr double symbolSize = 22;
// Alpha for toolbar buttons that stay disabled because nothing is selected.
constexpr double dimmedAlpha = 0.4;

// Makes a white system-style text button whose touch-up runs the given action; the action is moved
// into the handler.
std::shared_ptr<ui::Button> textButton(const std::string& title, const std::string& identifier,
                                       std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(Color::white(1), ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

// The image above the title, with no gap between them.
void formatBottomBarButton(ui::Button& button)
{
    button.setTitleColor(Color::white(1), ui::ControlState::Normal);
    button.titleLabel().setFont(Font::systemFont(9));
    // A button without an image counts as zero size, so the title is then shifted by nothing.
    const Size image = button.currentImage() ? button.currentImage().size() : Size{};
    const Size title = button.titleLabel().intrinsicContentSize();
    // Lifts the image by the title's height and pulls it right by the title's width, while the
    // title below is pulled left by the image's width and lowered by its height. This puts the
    // image centred on top of the title.
    button.setImageEdgeInsets({-title.height, 0, 0, -title.width});
    button.setTitleEdgeInsets({0, -image.width, -image.height, 0});
    button.setContentEdgeInsets({});
}

}

std::shared_ptr<ui::Button> ReviewImages::makeToolbarButton(const std::string& symbol, const std::string& otherSymbol,
                                                            uint32_t otherState, const std::string& title,
                                                            const std::string& identifier, std::function<void()> action)
{
    // The frame is one bar item wide and one navigation bar high, so all the toolbar buttons have
    // the same footprint.
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
    button->setImage(ui::systemSymbolImage(symbol, symbolSize), ui::ControlState::Normal);
    // The filled variant of the symbol is shown in otherState, which is Selected for select-all
    // and Highlighted for the other buttons.
    button->setImage(ui::systemSymbolImage(otherSymbol, symbolSize), otherState);
    button->setTintColor(Color::white(1));
    button->setTitle(title, ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    // Must run after the image and title are set, because the insets are computed from their
    // current sizes.
    formatBottomBarButton(*button);
    return button;
}

void ReviewImages::setupNavBarAndToolBarForActionMode(bool action)
{
    ui::NavigationController* navigation = navigationController();
    // Only entering action mode builds the bars; a false flag changes nothing.
    if (!navigation || !action)
        return;   // nothing leaves action mode
    // Under the photo browser the bars are the browser's: this screen sets its own when it is shown again.
    if (navigation->topViewController() != this)
        return;
    if (!foldersOn())
        addBackButtonToNavBar(!m_selectingPhotos);
    updateFolderTitle();
    std::weak_ptr<ReviewImages> weak = self();
    // Turns a member function into a closure that calls it only while the screen still exists, so
    // the buttons never extend the screen's lifetime.
    auto call = [weak](void (ReviewImages::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
    m_doneButton = textButton(localized("Done"), "review-done", call(&ReviewImages::doneClicked));
    m_bars.setRight(*navigation, m_doneButton);

    auto selectAll = makeToolbarButton("checkmark.circle", "checkmark.circle.fill", ui::ControlState::Selected,
                                       "Select All", "review-select-all", call(&ReviewImages::selectAllOrNone));
    // The tag lets the enabling loop below leave select-all active even when nothing is selected.
    selectAll->setTag(selectAllTag);
    auto preview = makeToolbarButton("eye.circle", "eye.circle.fill", ui::ControlState::Highlighted, "Preview",
                                     "review-preview", call(&ReviewImages::previewPhotos));
    auto remove = makeToolbarButton("trash.circle", "trash.circle.fill", ui::ControlState::Highlighted, "Delete",
                                    "review-delete", [weak] {
                                        if (auto screen = weak.lock())
                                            screen->deleteWarning(nullptr);
                                    });
    auto share = makeToolbarButton("square.and.arrow.up.circle", "square.and.arrow.up.circle.fill",
                                   ui::ControlState::Highlighted, "Share", "review-share", [weak] {
                                       if (auto screen = weak.lock())
                                           screen->saveWarning(nullptr);
                                   });
    // Drops the Delete and Share titles 5 points lower than the insets set by
    // formatBottomBarButton. This has to come after makeToolbarButton, which would otherwise
    // overwrite it.
    for (ui::Button* button : {remove.get(), share.get()}) {
        EdgeInsets insets = button->titleEdgeInsets();
        insets.bottom -= 5;
        button->setTitleEdgeInsets(insets);
    }
    // Kept as a member so the buttons outlive this call while the toolbar shows them.
    m_toolbarButtons = {selectAll, preview, remove, share};
    navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    m_bars.setToolbar(*navigation, m_toolbarButtons);
    // While the share side's options panel is open, the rebuilt bars must stay untouchable.
    if (m_shareSide && m_shareSide->optionsPanelVisible())
        setBarsTouchable(false);

    // Without a picker this counts as nothing selected, so Preview, Delete and Share are dimmed
    // and disabled.
    const bool anySelected = m_picker && !m_picker->selectedIndexes().empty();
    for (const auto& button : m_toolbarButtons) {
        if (button->tag() == selectAllTag)
            continue;
        // Disabling the button, its touch handling and its alpha together makes an unusable button
        // also look unusable.
        button->setEnabled(anySelected);
        button->setUserInteractionEnabled(anySelected);
        button->setAlpha(anySelected ? 1.0 : dimmedAlpha);
    }
    // Delete acts on photos only.
    if (!m_selectingPhotos)
        remove->setEnabled(false);
}

// Replaces the left bar items with Back, plus a dice button when dice is true, then refreshes the
// title. The title depends on how many left buttons there are, so it must be refreshed after they
// change.
void ReviewImages::addBackButtonToNavBar(bool dice)
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    std::weak_ptr<ReviewImages> weak = self();
    m_leftButtons = {textButton(localized("Back"), "review-back", [weak] {
        if (auto screen = weak.lock())
            screen->backClicked();
    })};
    if (dice) {
        auto button =
            ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
        // If the bundle has no dice image, the button falls back to a localized text title so it
        // can still be pressed.
        const Image image = UIImageExt::imageNamedNC("dice.png");
        button->setImage(image, ui::ControlState::Normal);
        button->setImage(image, ui::ControlState::Highlighted);
        if (!image)
            button->setTitle(localized("Dice"), ui::ControlState::Normal);
        button->setAccessibilityIdentifier("review-dice");
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->diceClicked();
        });
        // A second left button makes updateFolderTitle clear the bar title, leaving room for both
        // buttons.
        m_leftButtons.push_back(button);
    }
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    m_bars.setLeft(*navigation, m_leftButtons);
    updateFolderTitle();
}

// With folders on, the left side is emptied entirely. Otherwise it is rebuilt with Back alone and
// no dice button.
void ReviewImages::removeBackButtonToNavBar()
{
    if (foldersOn()) {
        m_leftButtons.clear();
        if (ui::NavigationController* navigation = navigationController())
            m_bars.setLeft(*navigation, {});
        updateFolderTitle();
        return;
    }
    addBackButtonToNavBar(false);
}

void ReviewImages::updateFolderTitle()
{
    std::string base;
    const int group = m_store.currentGroupIndex();
    const auto groups = m_store.groups();
    // A group index of -1, any other negative value or one past the end of the list falls back to
    // the plain localized Review title.
    if (group == -1 || group < 0 || size_t(group) >= groups.size()) {
        base = localized("Review");
    } else {
        char text[128];
        // For example, a folder whose iden is 3 gives the localized Folder word followed by 3.
        // snprintf truncates anything beyond the buffer.
        std::snprintf(text, sizeof text, "%s %i", localized("Folder").c_str(), groups[size_t(group)]->iden());
        base = text;
    }
    const size_t selected = m_picker ? m_picker->selectedIndexes().size() : 0;
    if (selected == 0) {
        m_barTitle = base;
    } else {
        char text[160];
        // For example, two selected items turn the base title into the base followed by (2). With
        // no selection the base title is used as is.
        std::snprintf(text, sizeof text, "%s (%d)", base.c_str(), int(selected));
        m_barTitle = text;
    }
    // With Back and dice both shown, the title is left empty.
    if (m_leftButtons.size() > 1)
        m_barTitle.clear();
    setTitle(m_barTitle);
    // The bar's label is set directly as well as through setTitle, so the text shows even if the
    // bar does not pick the title up by itself.
    if (ui::NavigationBar* bar = navigationBar())
        bar->titleLabel().setText(m_barTitle);
}

void ReviewImages::setBarsTouchable(bool touchable)
{
    // While a save is running the bars stay untouchable whatever the caller asks for.
    touchable = touchable && !m_saveRunning;
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(touchable);
    if (ui::NavigationBar* bar = navigationBar())
        bar->setUserInteractionEnabled(touchable);
    if (m_picker)
        m_picker->pickerView().setUserInteractionEnabled(touchable);
}

// Layout and rotation -----------------------------------------------------------------------------------------

uint32_t ReviewImages::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait | ui::InterfaceOrientationMask::Landscape;
}

// Before the turn, the screen is frozen and the new layout constants are set for the target
// orientation.
void ReviewImages::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double)
{
    preadjustCoordinates(orientation);
}

void ReviewImages::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { adjustViewCoordinates(); }

void ReviewImages::preadjustCoordinates(ui::InterfaceOrientation orientation)
{
    // Interaction is switched off before anything else. During a save this is all that happens;
    // adjustViewCoordinates turns interaction back on after the turn.
    view().setUserInteractionEnabled(false);
    if (m_savingPhotos)
        return;
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    orientationChanged(orientation);
}

void ReviewImages::orientationChanged(ui::InterfaceOrientation orientation)
{
    // The flag keeps a nested call from recomputing the constants while they are being set. The
    // turbo table frame below is still reset on every call.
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
    // The bars are rebuilt for the new size first. The share side and the popup may then switch
    // touchability off again, so their checks must come after.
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
        // Places the popup's frame around the centre of the new bounds. For example, bounds 320
        // wide give an x of 60.
        popup->setFrame({b.width() / 2 - 100, b.height() / 2 - 55, 203, 124});
        // While the popup is showing, the bars do not accept touches.
        setBarsTouchable(false);
    }
}

void ReviewImages::setupFrameForTurboTable()
{
    if (!m_turboTable)
        return;
    if (auto table = m_turboTable->tableView()) {
        const Rect b = view().bounds();
        // The table sits 40 points below the top and is 80 points shorter than the view. For
        // example, bounds of 320×480 give {0, 40, 320, 400}.
        table->setFrame({0, 40, b.width(), b.height() - 80});
    }
}
