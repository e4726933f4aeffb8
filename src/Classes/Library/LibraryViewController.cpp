/*
 * Builds and drives the Library grid. loadView makes a scroll view under the navigation bar and a
 * hidden dimming overlay. Each appearance or import calls orientationChanged, which rebuilds one
 * slot per store group and records every shown photo for the erase question. Rotation dims the
 * screen and, after a delay, moves the existing tiles to new slots. A tap sets the store's current
 * group and then brings up the review screen. Back, or Yes to "Finished?", dismisses the Library
 * and shows the capture screen again.
 */
#include "src/Classes/Library/LibraryViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CapturePresenter.h"
#include "src/Classes/Capture/CaptureVisibility.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/LockScreen/LockScreenImportNotice.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewScreen.h"

#include <cmath>
#include <cstdio>

namespace {

// Every tile text is white, bold, 12-point and centred. The tag lets setTileHighlighted and the
// tap handlers find the part again through viewWithTag.
std::shared_ptr<ui::Label> tileLabel(const Rect& frame, int tag, const std::string& text, bool hidden)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setText(text);
    label->setTextColor(Color::white(1));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::boldSystemFont(12));
    label->setHidden(hidden);
    return label;
}

}

// Both closures keep only weak links, so a Host never keeps the capture screen alive. Once that
// screen is gone, setCaptureScreenVisible does nothing and reviewScreen answers null, which
// openCurrentFolder treats as unavailable.
LibraryViewController::Host LibraryViewController::hostFor(const CaptureScreenLinks& links)
{
    Host host;
    host.setCaptureScreenVisible = [visibility = links.visibility](bool visible) {
        if (auto screen = visibility.lock())
            screen->setIsVisible(visible);
    };
    host.reviewScreen = [presenter = links.presenter]() -> std::shared_ptr<ReviewScreen> {
        auto screen = presenter.lock();
        return screen ? screen->ric() : nullptr;
    };
    return host;
}

// The erase question's closures capture this without ownership. On Yes they read m_shownPhotos and
// then run backClicked, so they rely on this controller outliving the question it owns.
LibraryViewController::LibraryViewController(const std::string& nibName, Host host, PhotoManager& store)
    : ui::ViewController(nibName),
      m_host(std::move(host)),
      m_store(store),
      m_eraseQuestion(std::make_shared<LibraryEraseQuestion>(
          store, [this] { return m_shownPhotos; }, [this] { backClicked(); }))
{
}

LibraryViewController::~LibraryViewController()
{
    m_bars.removeAll();
    if (m_importObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_importObserver);
}

// Every weak callback below comes from here, and it needs the controller already owned by a
// std::shared_ptr.
std::shared_ptr<LibraryViewController> LibraryViewController::self()
{
    return std::static_pointer_cast<LibraryViewController>(shared_from_this());
}

uint32_t LibraryViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait | ui::InterfaceOrientationMask::Landscape;
}

ui::InterfaceOrientation LibraryViewController::currentOrientation() const
{
    return ui::Application::shared().statusBarOrientation();
}

void LibraryViewController::loadView()
{
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(Color::black());
    root->setAccessibilityIdentifier("library-screen");
    // Below the navigation bar, which lies over the top of the screen.
    const Rect b = root->bounds();
    // The scroll view starts at the bar's height and is shortened by the same amount, so it ends
    // at the root's bottom.
    m_scrollView = std::make_shared<ui::ScrollView>(
        Rect{0, ui::NavigationBar::height, b.width(), b.height() - ui::NavigationBar::height});
    m_scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_scrollView->setAccessibilityIdentifier("library-folders");
    root->addSubview(m_scrollView);
    // The overlay is added after the scroll view, so it covers the whole root above the tiles with
    // half-transparent black and a centred spinner. It stays hidden until a wait.
    m_animatorView = std::make_shared<ui::View>(root->bounds());
    m_animatorView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_animatorView->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter(root->bounds().center());
    spinner->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                                 | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    spinner->startAnimating();
    m_animatorView->addSubview(spinner);
    m_animatorView->setHidden(true);
    root->addSubview(m_animatorView);
    setView(root);
}

void LibraryViewController::viewDidLoad()
{
    // aeSetupView(true) sets the tile sizes and prepares the alert before the first layout, which
    // happens in viewWillAppear.
    aeSetupView(true);
    m_importObserver = observeLockScreenImports([weak = std::weak_ptr<LibraryViewController>(self())] {
        if (auto screen = weak.lock())
            screen->lockScreenShotsImported();
    });
}

void LibraryViewController::lockScreenShotsImported()
{
    // The folders shown take in the new one; hidden under a folder's review, they do as they show again.
    if (view().window())
        orientationChanged(currentOrientation());
}

void LibraryViewController::viewDidUnload() { aeSetupView(false); }

void LibraryViewController::aeSetupView(bool show)
{
    // The layout guards and the prepared alert are cleared on every call. After
    // aeSetupView(false), Done shows nothing until a later true call prepares a new alert.
    m_reFraming = false;
    m_performingLayout = false;
    m_eraseQuestion->reset();
    if (!show)
        return;
    if (isPad()) {
        // An integer default of 0 picks the small iPad tile of 136 points, otherwise 244, with
        // padding 9. Phones always use 75 with padding 4.
        const bool small = UserDefaults::standardUserDefaults().integerForKey(keys::previewThumbnail) == 0;
        m_thumbnailWidth = m_thumbnailHeight = small ? 136 : 244;
        m_padding = 9;
    } else {
        m_thumbnailWidth = m_thumbnailHeight = 75;
        m_padding = 4;
    }
    m_eraseQuestion->prepare();
}

void LibraryViewController::viewWillAppear(bool)
{
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setAlpha(1);
        navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar().setTranslucent(true);
        navigation->setToolbarHidden(true);
    }
    // The bar buttons are rebuilt on each appearance because viewWillDisappear removes them. The
    // grid is rebuilt from the store, so runs added or erased meanwhile show.
    setupNavBarAndToolBar();
    orientationChanged(currentOrientation());
}

void LibraryViewController::viewWillDisappear(bool) { m_bars.removeAll(); }

void LibraryViewController::setupNavBarAndToolBar()
{
    setTitle(localized("Library"));
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    navigation->navigationBar().titleLabel().setText(title());
    std::weak_ptr<LibraryViewController> weak = self();
    auto button = [weak](const std::string& text, const std::string& identifier,
                         void (LibraryViewController::*action)()) {
        auto made = ui::Button::create(ui::ButtonType::System);
        made->setTitle(localized(text), ui::ControlState::Normal);
        made->setTitleColor(Color::white(1), ui::ControlState::Normal);
        made->setAccessibilityIdentifier(identifier);
        // The action calls the member through the weak pointer, so a tap after the controller is
        // gone does nothing.
        made->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*action)();
        });
        return made;
    };
    // Both buttons go through m_bars, whose removeAll is what viewWillDisappear, openCurrentFolder
    // and the destructor call.
    m_bars.setRight(*navigation, button("Done", "library-done", &LibraryViewController::doneClicked));
    m_bars.setLeft(*navigation, {button("Back", "library-back", &LibraryViewController::backClicked)});
}

void LibraryViewController::setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // Unknown counts as portrait: top padding 44, with 5 columns on iPad and 4 on phone. Landscape
    // uses 7 or 6 columns, with top padding 44 on iPad and 32 on phone.
    switch (orientation) {
    case ui::InterfaceOrientation::Unknown:
    case ui::InterfaceOrientation::Portrait:
    case ui::InterfaceOrientation::PortraitUpsideDown:
        m_paddingTop = 44;
        m_columns = isPad() ? 5 : 4;
        break;
    case ui::InterfaceOrientation::LandscapeRight:
    case ui::InterfaceOrientation::LandscapeLeft:
        m_paddingTop = isPad() ? 44 : 32;
        m_columns = isPad() ? 7 : 6;
        break;
    }
}

Rect LibraryViewController::slotFrame(size_t slot) const
{
    // The grid is row-major, and columns are clamped to at least 1 so the modulo and division
    // never meet zero. With 4 columns, 75-point tiles and padding 4, slot 5 is column 1, row 1, at
    // (83, 83).
    const size_t columns = size_t(std::max<int64_t>(1, m_columns));
    return {m_padding + double(slot % columns) * (m_thumbnailWidth + m_padding),
            m_padding + double(slot / columns) * (m_thumbnailHeight + m_padding), m_thumbnailWidth, m_thumbnailHeight};
}

void LibraryViewController::setContentSizeFor(size_t slots)
{
    const double columns = double(std::max<int64_t>(1, m_columns));
    // Rows round up, so 9 slots in 4 columns make 3. With 75-point tiles and padding 4, width is
    // 4*75 + 5*4 = 320 and height is 79*3 + 2*44 + 4 = 329. Zero slots leave only the paddings, a
    // height of 92.
    const float rows = std::ceil(float(slots) / float(columns));
    const double width = std::trunc(columns * m_thumbnailWidth + m_padding * (columns + 1));
    const double height = std::trunc(m_thumbnailHeight + m_padding) * rows + 2 * m_paddingTop + m_padding;
    m_scrollView->setContentSize({width, height});
    m_scrollView->setScrollEnabled(true);
    m_scrollView->setClipsToBounds(true);
}

std::shared_ptr<ui::View> LibraryViewController::makeTile(size_t index, int iden, size_t count)
{
    auto tile = std::make_shared<ui::View>(slotFrame(index));
    // The tag is the slot and group index, which folderSelected hands to the store as the current
    // group.
    tile->setTag(int(index));
    tile->setBackgroundColor(Color::rgba(0.18, 0.2, 0.24, 1));
    tile->layer().setCornerRadius(6);
    const Rect bounds = tile->bounds();
    char text[128];
    std::snprintf(text, sizeof text, "%s %i", localized("Library").c_str(), iden);
    tile->addSubview(tileLabel({0, bounds.height() - 20, bounds.width(), 16}, titleLabelTag, text, true));
    // The count line reads "1 Photo" or "3 Photos" with the words localized. snprintf cuts either
    // line at 127 bytes.
    std::snprintf(text, sizeof text, "%ld %s", long(count), localized(count == 1 ? "Photo" : "Photos").c_str());
    tile->addSubview(tileLabel({0, bounds.height() - 36, bounds.width(), 16}, countLabelTag, text, true));
    auto folder = tileLabel({0, bounds.height() / 2 - 10, bounds.width(), 20}, 0, std::to_string(iden), false);
    tile->addSubview(folder);

    // The tap button covers the whole tile and is added after the labels, so it lies above them.
    // orientationChanged attaches its actions.
    auto tap = ui::Button::create(ui::ButtonType::Custom, bounds);
    tap->setTag(tileButtonTag);
    tap->setAccessibilityIdentifier("library-folder-" + std::to_string(index));
    tile->addSubview(tap);
    return tile;
}

void LibraryViewController::orientationChanged(ui::InterfaceOrientation orientation)
{
    // m_performingLayout stops a nested call while a rebuild runs, and aeSetupView clears it.
    if (m_performingLayout)
        return;
    m_performingLayout = true;
    setupConstantsForInterfaceOrientation(orientation);
    // The subview list is copied first, because removing views changes the list being walked.
    for (const auto& subview : std::vector(m_scrollView->subviews()))
        subview->removeFromSuperview();
    const auto groups = m_store.groups();
    std::weak_ptr<LibraryViewController> weak = self();
    m_shownPhotos.clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        // m_shownPhotos gathers every group's photos in order before the empty check. So it holds
        // exactly the photos this layout counted, which Yes on "Finished?" erases.
        const LibraryEraseQuestion::Photos photos = groups[i]->subItems();
        const size_t count = photos.size();
        m_shownPhotos.insert(m_shownPhotos.end(), photos.begin(), photos.end());
        auto tile = makeTile(i, groups[i]->iden(), count);
        zlog::debug("folder view frame ", tile->frame().x(), ",", tile->frame().y(), ",", tile->frame().width(), ",",
                    tile->frame().height());
        // An empty run keeps its slot but shows no tile.
        if (count == 0)
            continue;
        auto* tap = static_cast<ui::Button*>(tile->viewWithTag(tileButtonTag));
        // Touch down highlights the badge, a release outside clears it, and a release inside opens
        // the folder.
        tap->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto screen = weak.lock())
                screen->folderSelected(static_cast<ui::Button&>(c));
        });
        tap->addAction(ui::ControlEvent::TouchDown, [weak](ui::Control& c) {
            if (auto screen = weak.lock())
                screen->folderTouchDown(static_cast<ui::Button&>(c));
        });
        tap->addAction(ui::ControlEvent::TouchUpOutside, [weak](ui::Control& c) {
            if (auto screen = weak.lock())
                screen->folderTouchOut(static_cast<ui::Button&>(c));
        });
        // Badge image and width follow the digit count: 7 photos give 23 points, 42 give 32, and
        // 150 give 42.
        const char* image = count < 10 ? "oneDigitPlaceHolder.png"
            : count < 100              ? "twoDigitPlaceHolder.png"
                                       : "threeDigitPlaceHolder.png";
        const double badgeWidth = count < 10 ? 23 : count < 100 ? 32 : 42;
        const double width = tile->bounds().width();
        // On iPad the badge's right edge sits 4 points past the tile's centre; on phone it sits 4
        // past the tile's right edge. For example, a 75-point phone tile with 42 photos puts the
        // badge at x 47, width 32.
        const Rect badgeFrame = isPad() ? Rect{width / 2 - badgeWidth + 4, 12, badgeWidth, 23}
                                        : Rect{width - badgeWidth + 4, 4, badgeWidth, 23};
        auto badge = ui::Button::create(ui::ButtonType::Custom, badgeFrame);
        badge->setTag(badgeTag);
        badge->setImage(UIImageExt::imageNamedNC(image), ui::ControlState::Normal);
        badge->setBackgroundColor(Color::rgba(0.85, 0.1, 0.1, 1));
        badge->layer().setCornerRadius(11.5);
        // The badge takes no touches itself.
        badge->setUserInteractionEnabled(false);
        tile->addSubview(badge);
        // The count label shares the badge frame and lies over it. It carries badgeLabelTag so
        // setTileHighlighted can dim it.
        auto badgeLabel = tileLabel(badgeFrame, badgeLabelTag, std::to_string(count), false);
        tile->addSubview(badgeLabel);
        // Only non-empty tiles join the scroll view, yet the content size counts every group.
        m_scrollView->addSubview(tile);
    }
    setContentSizeFor(groups.size());
    m_performingLayout = false;
}

void LibraryViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double)
{
    // Interaction stays off until didRotateFromInterfaceOrientation. The toolbar comes back at the
    // end of the delayed re-layout.
    view().setUserInteractionEnabled(false);
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setUserInteractionEnabled(false);
    m_animatorView->setHidden(false);
    std::weak_ptr<LibraryViewController> weak = self();
    // After relayoutDelay, 0.5 seconds, the tiles move under the visible overlay. A released
    // controller skips this.
    dispatch::mainQueue().after(relayoutDelay, [weak, orientation] {
        if (auto screen = weak.lock())
            screen->layoutSubviewsInScrollviewWithInterfaceOrientation(orientation);
    });
}

void LibraryViewController::layoutSubviewsInScrollviewWithInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // m_reFraming skips a nested re-frame, but the toolbar and overlay below are restored either
    // way.
    if (!m_reFraming) {
        m_reFraming = true;
        setupConstantsForInterfaceOrientation(orientation);
        size_t slot = 0;
        // Slots follow subview order, not tile tags, so here the tiles fill consecutive slots.
        for (const auto& tile : m_scrollView->subviews())
            tile->setFrame(slotFrame(slot++));
        setContentSizeFor(m_store.groups().size());
        m_reFraming = false;
    }
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setUserInteractionEnabled(true);
    m_animatorView->setHidden(true);
}

void LibraryViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation)
{
    view().setUserInteractionEnabled(true);
    setupNavBarAndToolBar();
}

void LibraryViewController::setTileHighlighted(ui::View& tile, bool highlighted)
{
    // Parts are found by tag and checked by dynamic_cast, so a missing part is skipped.
    // Highlighted badge text is 60% white.
    if (auto* badge = dynamic_cast<ui::Button*>(tile.viewWithTag(badgeTag)))
        badge->setHighlighted(highlighted);
    if (auto* label = dynamic_cast<ui::Label*>(tile.viewWithTag(badgeLabelTag)))
        label->setTextColor(highlighted ? Color::white(0.6) : Color::white(1));
}

void LibraryViewController::folderTouchDown(ui::Button& button)
{
    if (ui::View* tile = button.superview())
        setTileHighlighted(*tile, true);
}

void LibraryViewController::folderTouchOut(ui::Button& button)
{
    if (ui::View* tile = button.superview())
        setTileHighlighted(*tile, false);
}

void LibraryViewController::folderSelected(ui::Button& button)
{
    ui::View* tile = button.superview();
    if (!tile)
        return;
    // The tile's tag is its group index, set by makeTile, so the store's current group becomes the
    // run tapped.
    m_store.setCurrentGroupIndex(tile->tag());
    m_animatorView->setHidden(false);
    setTileHighlighted(*tile, false);
    std::weak_ptr<LibraryViewController> weak = self();
    // The overlay shows for openDelay, 0.5 seconds, before the folder opens.
    dispatch::mainQueue().after(openDelay, [weak] {
        if (auto screen = weak.lock())
            screen->openCurrentFolder();
    });
}

void LibraryViewController::openCurrentFolder()
{
    // If there is no host callback, no review screen or no navigation controller, it only warns
    // and hides the overlay.
    std::shared_ptr<ReviewScreen> review = m_host.reviewScreen ? m_host.reviewScreen() : nullptr;
    ui::NavigationController* navigation = navigationController();
    if (!review || !navigation) {
        zlog::warning("The review screen is not available");
        m_animatorView->setHidden(true);
        return;
    }
    // The review screen is set up and filled with the current folder before it is shown.
    review->aeSetupView(true);
    review->updateWithFolderContents(false);
    navigation->setToolbarHidden(false);
    navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    navigation->toolbar().setTranslucent(true);
    std::shared_ptr<ui::ViewController> controller = review->viewController();
    const auto& stack = navigation->viewControllers();
    // If the review screen is already in the stack, it is reached by popping without animation
    // until it is on top. Otherwise the Library's bar buttons are removed and it is pushed with
    // animation.
    if (std::find(stack.begin(), stack.end(), controller) != stack.end()) {
        while (navigation->topViewController() != controller.get())
            navigation->popViewController(false);
    } else {
        m_bars.removeAll();
        navigation->pushViewController(controller, true);
    }
    m_animatorView->setHidden(true);
}

void LibraryViewController::doneClicked()
{
    zlog::info("Done clicked on Library screen..");
    // This shows only the alert prepared by aeSetupView(true).
    m_eraseQuestion->show();
}

void LibraryViewController::backClicked()
{
    ui::NavigationController* navigation = navigationController();
    if (navigation)
        navigation->toolbar().setUserInteractionEnabled(false);
    m_animatorView->setHidden(false);
    std::weak_ptr<LibraryViewController> weak = self();
    auto dismissed = [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (screen->m_host.setCaptureScreenVisible)
            screen->m_host.setCaptureScreenVisible(true);
        screen->m_animatorView->setHidden(true);
    };
    // Without a navigation controller, the completion runs at once.
    if (!navigation)
        return dismissed();
    navigation->dismissViewController(true, dismissed);
}

bool LibraryViewController::acceptsEdit(size_t length, ui::TextRange range, const std::string& replacement)
{
    const size_t replacementLength = ui::utf16Length(replacement);
    // The min keeps the unsigned result from wrapping, and the result is the new length in UTF-16
    // units. For example, 18 characters plus an inserted "abc" make 21, over 20, so it is refused;
    // replacing 5 characters with "ab" makes 15.
    if (length + replacementLength - std::min(range.length, length + replacementLength) > textFieldLimit)
        return false;
    // Any edit of a non-empty range within the limit passes without a character check, and this
    // covers deleting.
    if (range.length != 0)
        return true;
    static constexpr char allowed[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    // An insertion passes if it holds at least one ASCII letter, digit or space. So "a!" passes,
    // while "!" and an empty string do not.
    return replacement.find_first_of(allowed) != std::string::npos;
}

bool LibraryViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                   const std::string& replacement)
{
    // The field's current text is counted in UTF-16 units, as acceptsEdit counts the replacement.
    return acceptsEdit(ui::utf16Length(field.text()), range, replacement);
}
