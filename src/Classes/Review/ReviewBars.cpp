/*
 * Builds the review screen's navigation-bar and toolbar items and places them through a BarButtons
 * helper. What they show comes from the host's State, and every button's touch goes to the host's
 * act callback with its Action. Placing goes through navigationOnTop, so nothing is put on the
 * shared bars while another screen is on top, and the placing methods then answer false. place()
 * builds the action-mode bars and placeWithoutActionMode() the single Preview button.
 * addBackButton, removeBackButton and updateTitle keep m_leftButtons and m_title, and because
 * updateTitle reads how many left items there are, it runs after they are set.
 */
#include "src/Classes/Review/ReviewBars.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <cstdio>

namespace {

constexpr double barSymbolSize = 22;
constexpr double dimmedAlpha = 0.4;

// A white system-style text button whose touch-up runs the given action; Back and Done are made
// with it.
std::shared_ptr<ui::Button> textButton(const std::string& title, const std::string& identifier,
                                       std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(Color::white(1), ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    // The closure owns the moved action, so the action lives as long as the button does.
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

// The image above the title, with no gap between them.
void formatBottomBarButton(ui::Button& button)
{
    button.setTitleColor(Color::white(1), ui::ControlState::Normal);
    button.titleLabel().setFont(Font::systemFont(9));
    // A button without an image counts as a zero-size image, so only the title's size shifts the
    // pieces.
    const Size image = button.currentImage() ? button.currentImage().size() : Size{};
    const Size title = button.titleLabel().intrinsicContentSize();
    // The image's top and right insets take the title's height and width, and the title's left and
    // bottom insets take the image's width and height, which stacks the image above the title.
    button.setImageEdgeInsets({-title.height, 0, 0, -title.width});
    button.setTitleEdgeInsets({0, -image.width, -image.height, 0});
    button.setContentEdgeInsets({});
}

// A custom button one bar item wide and one navigation bar tall. It shows `symbol` normally and
// `otherSymbol` in `otherState` (Selected for Select All, Highlighted for the rest), with its
// title laid out under the image.
std::shared_ptr<ui::Button> toolbarButton(const std::string& symbol, const std::string& otherSymbol,
                                          uint32_t otherState, const std::string& title, const std::string& identifier,
                                          std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
    button->setImage(ui::systemSymbolImage(symbol, barSymbolSize), ui::ControlState::Normal);
    button->setImage(ui::systemSymbolImage(otherSymbol, barSymbolSize), otherState);
    button->setTintColor(Color::white(1));
    button->setTitle(title, ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    formatBottomBarButton(*button);
    return button;
}

}

// The closure copies the host's act function and the action, so it never refers back to this
// object.
std::function<void()> ReviewBars::action(Action action) const
{
    return [act = m_host.act, action] { act(action); };
}

ui::NavigationController* ReviewBars::navigationOnTop() const
{
    ui::NavigationController* navigation = m_screen.navigationController();
    // Null both when the screen has no navigation and when another screen is pushed above it.
    return navigation && navigation->topViewController() == &m_screen ? navigation : nullptr;
}

bool ReviewBars::place()
{
    // Under the photo browser the bars are the browser's: this screen sets its own when it is shown again.
    ui::NavigationController* navigation = navigationOnTop();
    if (!navigation)
        return false;
    // The state is read once, and every item placed below follows that one snapshot.
    const State state = m_host.state();
    if (!state.foldersOn || !state.selectingPhotos) {
        // Filter mode has its Back and dice however it was entered: the photo browser's filter button enters it
        // while the browser is still on top, where nothing of this screen's is placed.
        addBackButton(!state.selectingPhotos);
    } else {
        // With folders the photos' left items are as the screen last set them (none: the navigation's own back
        // button leads to the folders); a screen pushed over it took them off the shared bar.
        m_bars.setLeft(*navigation, m_leftButtons);
    }
    // The title is set after the left items, since updateTitle blanks it when the dice sit beside
    // Back.
    updateTitle();
    // Done is made anew on each placing and replaces the one held before.
    m_doneButton = textButton(localized("Done"), "review-done", action(Action::Done));
    m_bars.setRight(*navigation, m_doneButton);

    auto selectAll = toolbarButton("checkmark.circle", "checkmark.circle.fill", ui::ControlState::Selected,
                                   "Select All", "review-select-all", action(Action::SelectAll));
    // The tag lets the enabling loop below tell Select All apart from the other three.
    selectAll->setTag(selectAllTag);
    // Marked when every entry is selected; the Selected state then shows the filled symbol.
    selectAll->setSelected(state.allSelected);
    auto preview = toolbarButton("eye.circle", "eye.circle.fill", ui::ControlState::Highlighted, "Preview",
                                 "review-preview", action(Action::Preview));
    auto remove = toolbarButton("trash.circle", "trash.circle.fill", ui::ControlState::Highlighted, "Delete",
                                "review-delete", action(Action::Delete));
    auto share = toolbarButton("square.and.arrow.up.circle", "square.and.arrow.up.circle.fill",
                               ui::ControlState::Highlighted, "Share", "review-share", action(Action::Share));
    // Delete's and Share's titles keep the insets of the other two: their symbols are as tall as the others', and
    // more room below would set their titles lower than Select All's and Preview's.
    m_toolbarButtons = {selectAll, preview, remove, share};
    // The toolbar's style is set before its items are placed.
    navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    m_bars.setToolbar(*navigation, m_toolbarButtons);

    // Example: with nothing selected, Preview, Delete and Share are disabled and drawn at 0.4
    // alpha, while Select All stays live.
    const bool anySelected = state.selected > 0;
    for (const auto& button : m_toolbarButtons) {
        // Select All is never dimmed, so the user can always select from nothing.
        if (button->tag() == selectAllTag)
            continue;
        // Delete acts on photos only, and looks so beside the filter variants.
        const bool usable = anySelected && (button != remove || state.selectingPhotos);
        // Enabled state, touches and alpha are all set together. Example: in filter mode with 3
        // variants selected, Preview and Share are live and Delete is dimmed.
        button->setEnabled(usable);
        button->setUserInteractionEnabled(usable);
        button->setAlpha(usable ? 1.0 : dimmedAlpha);
    }
    return true;
}

bool ReviewBars::placeWithoutActionMode()
{
    ui::NavigationController* navigation = navigationOnTop();
    if (!navigation)
        return false;
    // The "preview" artwork serves both the normal and the highlighted state, so pressing the
    // button does not change its look.
    auto preview = ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
    const Image image = UIImageExt::imageNamedNC("preview");
    preview->setImage(image, ui::ControlState::Normal);
    preview->setImage(image, ui::ControlState::Highlighted);
    preview->setTitle(localized("Preview"), ui::ControlState::Normal);
    preview->setTitleColor(Color::white(1), ui::ControlState::Normal);
    preview->setAccessibilityIdentifier("review-preview-images");
    // A touch sends SelectAndExport to the host.
    preview->addAction(ui::ControlEvent::TouchUpInside,
                       [act = action(Action::SelectAndExport)](ui::Control&) { act(); });
    // Kept as the left items, so a later place() with folders on puts this same button back.
    m_leftButtons = {preview};
    m_bars.setLeft(*navigation, m_leftButtons);
    // The right item and the toolbar are cleared and the toolbar is hidden, so no action-mode item
    // is left from an earlier place().
    m_bars.setRight(*navigation, nullptr);
    m_bars.setToolbar(*navigation, {});
    navigation->setToolbarHidden(true);
    // A fixed title replaces the computed one and is set both on the screen and directly on the
    // bar's label.
    m_title = localized("Preview Images");
    m_screen.setTitle(m_title);
    navigation->navigationBar().titleLabel().setText(m_title);
    return true;
}

void ReviewBars::setTouchable(bool touchable)
{
    // This uses the navigation whether or not the screen is on top, so the bars are dimmed even
    // under a pushed screen.
    ui::NavigationController* navigation = m_screen.navigationController();
    if (!navigation)
        return;
    for (ui::NavigationBar* bar : {&navigation->navigationBar(), &navigation->toolbar()}) {
        bar->setUserInteractionEnabled(touchable);
        // Example: false turns both bars' touches off and draws them at 0.4 alpha; true restores
        // touches and full alpha.
        bar->setAlpha(touchable ? 1.0 : dimmedAlpha);
    }
}

void ReviewBars::addBackButton(bool dice)
{
    // Without a navigation nothing changes, neither m_leftButtons nor the title.
    if (!m_screen.navigationController())
        return;
    // Back replaces any earlier left items, including the Preview button from outside action mode.
    m_leftButtons = {textButton(localized("Back"), "review-back", action(Action::Back))};
    if (dice) {
        auto button =
            ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
        const Image image = UIImageExt::imageNamedNC("dice.png");
        button->setImage(image, ui::ControlState::Normal);
        button->setImage(image, ui::ControlState::Highlighted);
        // If the bundle has no dice artwork, a localized text title is used instead, so there is
        // still something to press.
        if (!image)
            button->setTitle(localized("Dice"), ui::ControlState::Normal);
        button->setAccessibilityIdentifier("review-dice");
        button->addAction(ui::ControlEvent::TouchUpInside, [act = action(Action::Dice)](ui::Control&) { act(); });
        m_leftButtons.push_back(button);
    }
    // The items are built and kept even when the screen is not on top; only placing them on the
    // bar waits for that.
    if (ui::NavigationController* navigation = navigationOnTop()) {
        navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
        m_bars.setLeft(*navigation, m_leftButtons);
    }
    updateTitle();
}

void ReviewBars::removeBackButton()
{
    // With folders the left items are emptied so the navigation's own back button shows; without
    // folders Back stays, without the dice.
    if (m_host.state().foldersOn) {
        m_leftButtons.clear();
        if (ui::NavigationController* navigation = navigationOnTop())
            m_bars.setLeft(*navigation, {});
        updateTitle();
        return;
    }
    addBackButton(false);
}

void ReviewBars::updateTitle()
{
    const State state = m_host.state();
    std::string base;
    // Example: with no folder number the base is "Review"; folder 3 gives "Folder 3" with the
    // localized word.
    if (!state.folderNumber) {
        base = localized("Review");
    } else {
        char text[128];
        // snprintf cuts the text at the buffer's size, so a very long localized word shortens the
        // title instead of overrunning.
        std::snprintf(text, sizeof text, "%s %i", localized("Folder").c_str(), *state.folderNumber);
        base = text;
    }
    // Example: 2 selected in folder 3 gives "Folder 3 (2)"; with none selected the count is left
    // out.
    if (state.selected == 0) {
        m_title = base;
    } else {
        char text[160];
        std::snprintf(text, sizeof text, "%s (%d)", base.c_str(), int(state.selected));
        m_title = text;
    }
    // More than one left item means Back and the dice are shown, and then the title is empty.
    if (m_leftButtons.size() > 1)
        m_title.clear();
    m_screen.setTitle(m_title);
    // The bar shows the title of the screen on top: the photo browser's, or the Library's once this one left.
    if (ui::NavigationController* navigation = navigationOnTop())
        navigation->navigationBar().titleLabel().setText(m_title);
}
