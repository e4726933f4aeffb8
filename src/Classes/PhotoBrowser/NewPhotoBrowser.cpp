/*
 * Implements the full-screen photo browser: loadView builds a black root holding a scroll view
 * whose single aspect-fit image view shows the current entry, and aeSetupView resets the browser's
 * state and installs its swipe and double-tap recognisers. On appearing, it observes save and
 * delete completions and adds the filter shortcut. refreshView and createView each rebuild the
 * toolbar and load the entry's picture, the latter also sliding the new page in over a snapshot of
 * the old one. Save and delete only post requests; the completion observed back drops the entry or
 * closes through dismissAnimated. Generation counters let late conversion answers and stopped push
 * animations see that they were overtaken.
 */
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/events/SwipeGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/Controls/BarButtons.h"
#include "src/Classes/PhotoBrowser/BrowserFilters.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <algorithm>
#include <cmath>

namespace {

// Point size of every symbol image the browser draws, on the filter button and on each toolbar
// button.
constexpr double browserSymbolSize = 24;
// applyFilteredImage turns the arrows off while a page loads. They come back this many seconds
// after an unfiltered picture is set, or after a filter conversion has answered.
constexpr double unfilteredArrowDelay = 0.05;
constexpr double filteredArrowDelay = 0.2;
// Alpha of the delete button while the browser shows filter variants, where deleting is turned
// off.
constexpr double unavailableAlpha = 0.4;
// A page change runs inside a short view animation; the page pushed in slides over 0.2 s.
constexpr double pageChangeAnimation = 0.01;
constexpr double pushDuration = 0.2;

// The photo as the browser shows it without a filter: its screen copy, which is smaller than any screen. Where that
// copy is gone the store answers with the photo itself, whose pixels are not read yet: it is read again only as large
// as the screen shows it (a JPEG at one of its scales, a 48 MP RAW photo developed at half size), since read whole a
// 48 MP RAW photo takes most of a phone's memory.
Image pictureForTheScreen(const PhotoItem& photo)
{
    // The screen copy. Where it is gone, this is the unread photo itself, as the comment above
    // says.
    Image picture = photo.photoScreenCreateMissing(false);
    const ui::Screen& screen = ui::Screen::main();
    // The screen's longer side in pixels, rounded up. For example, bounds of 390×844 points at
    // scale 3 give 2532.
    const int screenLongSide =
        int(std::ceil(std::max(screen.bounds().width(), screen.bounds().height()) * screen.scale()));
    // A picture whose longer side fits the screen is shown as it is, with no second read.
    if (std::max(picture.pixelWidth(), picture.pixelHeight()) <= screenLongSide)
        return picture;
    // Read again no larger than the screen shows it. That read is the only decoding of the full
    // photo here.
    Result<Image> fitted = photo.readPhotoFull(screenLongSide);
    // On a failed read the image view gets an empty image, so the page shows black; the error is
    // logged.
    if (!fitted) {
        zlog::warning("browser: the photo cannot be read for the screen: ", fitted.error().message);
        return Image();
    }
    return *fitted;
}

}

// The filters are shared with the opener. applyFilteredImage dereferences them for every page
// without a check, so they must not be null.
NewPhotoBrowser::NewPhotoBrowser(const std::string& nibName, std::shared_ptr<BrowserFilters> filters)
    : ui::ViewController(nibName), m_filters(std::move(filters))
{
}

// Takes the browser's buttons off the navigation's shared bars, as viewWillDisappear also does.
// This covers a browser destroyed without disappearing first.
NewPhotoBrowser::~NewPhotoBrowser() { m_bars.removeAll(); }

std::shared_ptr<NewPhotoBrowser> NewPhotoBrowser::self()
{
    // Works only while the browser is owned by a shared_ptr, since shared_from_this throws
    // otherwise. Every weak capture in this file comes from here.
    return std::static_pointer_cast<NewPhotoBrowser>(shared_from_this());
}

uint32_t NewPhotoBrowser::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait | ui::InterfaceOrientationMask::Landscape;
}

// The image view starts at the scroll view's bounds; layoutImage later refits it to whatever size
// the scroll view has.
void NewPhotoBrowser::loadView()
{
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(Color::black());
    m_scrollView = std::make_shared<ui::ScrollView>(root->bounds());
    m_scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_scrollView->setAccessibilityIdentifier("browser-scroll");
    m_imgView = std::make_shared<ui::ImageView>(m_scrollView->bounds());
    m_imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imgView->setAccessibilityIdentifier("browser-image");
    m_scrollView->addSubview(m_imgView);
    root->addSubview(m_scrollView);
    setView(root);
}

// The scroll view's delegate is set here rather than in the constructor because self() cannot work
// while the browser is still being built.
void NewPhotoBrowser::viewDidLoad()
{
    m_scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    aeSetupView(true);
}

// The image view and the content are exactly the scroll view's size, so unzoomed nothing scrolls
// and aspect fit draws black bands beside the photo. Zooming runs from 1 to maximumZoom on the
// view returned by viewForZoomingInScrollView.
void NewPhotoBrowser::layoutImage()
{
    // Unzoomed and unscrolled first: an offset kept from a zoom reaches past a picture fitted anew, where the
    // scroll view shows black or a corner of the photo.
    m_scrollView->setZoomScale(m_scrollView->minimumZoomScale());
    m_scrollView->setContentOffset({0, 0});
    // Recorded so that viewDidLayoutSubviews refits only when the size really changes. For
    // example, turning from 390×844 to 844×390 points triggers a refit.
    m_fittedSize = m_scrollView->bounds().size;
    m_imgView->setFrame({0, 0, m_fittedSize.width, m_fittedSize.height});
    m_scrollView->setContentSize(m_fittedSize);
    m_scrollView->setMinimumZoomScale(1.0);
    m_scrollView->setMaximumZoomScale(maximumZoom);
}

void NewPhotoBrowser::viewDidLayoutSubviews()
{
    // The screen turned or came up at another size: the photo is fitted to it whole.
    if (m_scrollView->bounds().size != m_fittedSize)
        layoutImage();
}

// Tears everything down first, so a second call never stacks recognisers or buttons; with false it
// only clears. Because it also empties the entries, the opener must call it before setArrayPhotos,
// or the entries set are lost.
void NewPhotoBrowser::aeSetupView(bool setUp)
{
    for (const auto& recognizer : m_recognizers)
        view().removeGestureRecognizer(*recognizer);
    m_recognizers.clear();
    m_arrayPhotos.clear();
    // The arrows are dropped so that setupNavBarAndToolBar makes new ones; it creates arrows only
    // when these pointers are null.
    m_previousButton.reset();
    m_nextButton.reset();
    if (m_filterButton)
        m_filterButton->removeFromSuperview();
    m_filterButton.reset();
    if (!setUp)
        return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    std::weak_ptr<NewPhotoBrowser> weak = self();
    // The handler is captured weakly. The browser owns the view that owns these recognisers, so a
    // strong capture would keep the browser alive through its own view.
    auto swipe = [&](uint32_t direction, void (NewPhotoBrowser::*handler)(ui::GestureRecognizer&)) {
        auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>([weak, handler](ui::GestureRecognizer& r) {
            if (auto browser = weak.lock())
                (browser.get()->*handler)(r);
        });
        recognizer->setDirection(direction);
        m_recognizers.push_back(recognizer);
    };
    swipe(ui::SwipeDirection::Left, &NewPhotoBrowser::swipeLeft);
    swipe(ui::SwipeDirection::Right, &NewPhotoBrowser::swipeRight);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto browser = weak.lock())
            browser->handleDoubleTap(r);
    });
    doubleTap->setNumberOfTapsRequired(2);
    m_recognizers.push_back(doubleTap);
    // Each recogniser's delegate is the browser, whose simultaneous-recognition answer lets a
    // swipe page while the scroll view is also dragging.
    for (const auto& recognizer : m_recognizers) {
        recognizer->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
        view().addGestureRecognizer(recognizer);
    }
    layoutImage();
}

void NewPhotoBrowser::viewWillAppear(bool)
{
    if (ui::NavigationController* navigation = navigationController())
        navigation->setToolbarHidden(false);
    // Each appearance starts at the first entry.
    m_currentIndex = 0;
    // Whoever sends the completion, it is the one this browser waits for.
    std::weak_ptr<NewPhotoBrowser> weak = self();
    m_completionObservation = browsernotes::observeSaveDeleteCompleted([weak] {
        if (auto browser = weak.lock())
            browser->changePhotoAfterSaveDelete();
    });
    // The filter shortcut is rebuilt on each appearance, and only when the browser is not showing
    // filter variants.
    if (m_filterButton)
        m_filterButton->removeFromSuperview();
    m_filterButton.reset();
    if (!m_filterView) {
        m_filterButton = ui::Button::create(ui::ButtonType::Custom, {5, 100, 44, 44});
        // The flexible right and bottom margins keep the button at the top-left corner when the
        // view changes size.
        m_filterButton->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin
                                            | ui::Autoresizing::FlexibleBottomMargin);
        const Image symbol = ui::systemSymbolImage("camera.filters", browserSymbolSize);
        m_filterButton->setImage(symbol, ui::ControlState::Normal);
        m_filterButton->setImage(symbol, ui::ControlState::Highlighted);
        m_filterButton->setTintColor(Color::white(1));
        // It closes the browser: a second finger meanwhile (an arrow, Save, Delete) would act on a page already
        // handed to the filters.
        m_filterButton->setExclusiveTouch(true);
        m_filterButton->setAccessibilityIdentifier("browser-filter");
        m_filterButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto browser = weak.lock())
                browser->openFilterView();
        });
        view().addSubview(m_filterButton);
    }
    // The photo is fitted to the view's bounds as they stand when the browser appears.
    layoutImage();
}

void NewPhotoBrowser::viewDidAppear(bool)
{
    // The bars are built in this order: back button, toolbar, then title. refreshView then
    // rebuilds the toolbar and loads the current entry's picture.
    addBackButtonToNavBar();
    setupNavBarAndToolBar();
    updateTitle();
    m_imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    refreshView();
}

void NewPhotoBrowser::viewWillDisappear(bool)
{
    // Once the browser is off screen, a completion posted by anyone no longer drops an entry or
    // closes it.
    m_completionObservation.reset();
    m_bars.removeAll();
}

void NewPhotoBrowser::addBackButtonToNavBar()
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // The back button is made anew on each appearance. It closes through dismissAnimated, with its
    // spinner, rather than popping at once.
    m_backButton = ui::Button::create(ui::ButtonType::System);
    m_backButton->setTitle(localized("Back"), ui::ControlState::Normal);
    m_backButton->setTitleColor(Color::white(1), ui::ControlState::Normal);
    m_backButton->setAccessibilityIdentifier("browser-back");
    std::weak_ptr<NewPhotoBrowser> weak = self();
    m_backButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto browser = weak.lock())
            browser->dismissAnimated();
    });
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    m_bars.setLeft(*navigation, {m_backButton});
}

// Every toolbar button is one bar item wide and the bar's height. It shows the symbol normally and
// its ".fill" variant when highlighted, for example "trash.circle" and "trash.circle.fill".
std::shared_ptr<ui::Button> NewPhotoBrowser::makeToolbarButton(const std::string& symbol, const std::string& identifier,
                                                               std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
    button->setImage(ui::systemSymbolImage(symbol, browserSymbolSize), ui::ControlState::Normal);
    button->setImage(ui::systemSymbolImage(symbol + ".fill", browserSymbolSize), ui::ControlState::Highlighted);
    button->setTintColor(Color::white(1));
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

void NewPhotoBrowser::setupNavBarAndToolBar()
{
    std::weak_ptr<NewPhotoBrowser> weak = self();
    // Turns a member function into a toolbar action that does nothing once the browser is gone.
    auto call = [weak](void (NewPhotoBrowser::*method)()) {
        return [weak, method] {
            if (auto browser = weak.lock())
                (browser.get()->*method)();
        };
    };
    // The delete, save and select buttons are made anew on every call, which runs on each page
    // change and rotation. The arrows are kept once made.
    m_deleteButton = makeToolbarButton("trash.circle", "browser-delete", call(&NewPhotoBrowser::showDeleteWarning));
    // The variants of one photo are not deleted one by one: the button says so by looking unavailable.
    m_deleteButton->setEnabled(!m_filterView);
    m_deleteButton->setAlpha(m_filterView ? unavailableAlpha : 1.0);
    m_saveButton = makeToolbarButton("photo.badge.arrow.down", "browser-save", call(&NewPhotoBrowser::showSaveWarning));
    if (!m_previousButton)
        m_previousButton = makeToolbarButton("arrowshape.backward.circle", "browser-previous",
                                             call(&NewPhotoBrowser::gotoPreviousPage));
    if (!m_nextButton)
        m_nextButton =
            makeToolbarButton("arrowshape.forward.circle", "browser-next", call(&NewPhotoBrowser::gotoNextPage));
    // With no valid current entry the select button shows as selected. For example, index 0 of an
    // empty list gives true.
    const bool selected = m_currentIndex < 0 || size_t(m_currentIndex) >= m_arrayPhotos.size()
        || m_arrayPhotos[size_t(m_currentIndex)].isSelected;
    m_selectButton =
        ui::Button::create(ui::ButtonType::Custom, {0, 0, BarButtons::itemWidth, ui::NavigationBar::height});
    m_selectButton->setImage(ui::systemSymbolImage(selected ? "checkmark.circle.fill" : "circle", browserSymbolSize),
                             ui::ControlState::Normal);
    m_selectButton->setTintColor(Color::white(1));
    m_selectButton->setSelected(selected);
    m_selectButton->setAccessibilityIdentifier("browser-select");
    m_selectButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto browser = weak.lock())
            browser->selectUnselect();
    });
    // With a single entry the arrows stay off, since enableArrowsAfter never turns them back on
    // for fewer than two entries.
    if (m_arrayPhotos.size() == 1)
        setArrowsEnabled(false);
    if (ui::NavigationController* navigation = navigationController())
        m_bars.setToolbar(*navigation, {m_deleteButton, m_previousButton, m_selectButton, m_nextButton, m_saveButton});
}

void NewPhotoBrowser::setArrowsEnabled(bool enabled)
{
    if (m_previousButton)
        m_previousButton->setEnabled(enabled);
    if (m_nextButton)
        m_nextButton->setEnabled(enabled);
}

// Re-enables the arrows later on the main queue. With fewer than two entries it schedules nothing.
void NewPhotoBrowser::enableArrowsAfter(double seconds)
{
    if (m_arrayPhotos.size() < 2)
        return;
    std::weak_ptr<NewPhotoBrowser> weak = self();
    dispatch::mainQueue().after(seconds, [weak] {
        if (auto browser = weak.lock())
            browser->setArrowsEnabled(true);
    });
}

void NewPhotoBrowser::updateTitle()
{
    char title[64];
    // For example, index 2 of 7 entries gives "3 of 7". Two numbers always fit in 64 characters.
    std::snprintf(title, sizeof title, "%i of %lu", m_currentIndex + 1,
                  static_cast<unsigned long>(m_arrayPhotos.size()));
    m_barTitle = title;
    setTitle(m_barTitle);
    // The title is set on the controller and also straight on the navigation bar's title label.
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().titleLabel().setText(m_barTitle);
}

void NewPhotoBrowser::refreshView()
{
    setupNavBarAndToolBar();
    applyFilteredImage();
}

// Arrows go off first, so a second page change waits until this page's picture is set. An index
// out of range leaves them off and the picture as it was.
void NewPhotoBrowser::applyFilteredImage()
{
    setArrowsEnabled(false);
    updateTitle();
    if (m_currentIndex < 0 || size_t(m_currentIndex) >= m_arrayPhotos.size())
        return;
    const PreviewEntry& entry = m_arrayPhotos[size_t(m_currentIndex)];
    // Each load takes a new number. For example, page A loads as 5, the user pages to B as 6, and
    // A's late answer, still carrying 5, is dropped.
    const uint64_t generation = ++m_loadGeneration;
    if (!m_filters->isNoFilter(entry.filter)) {
        // A filtered entry starts from the screen copy. Where there is none, no conversion runs
        // and only the arrows come back.
        Image image = entry.item ? entry.item->photoScreenCreateMissing(true) : Image();
        if (image) {
            std::weak_ptr<NewPhotoBrowser> weak = self();
            m_filters->convert(entry.filter, std::move(image), [weak, generation](Image filtered) {
                auto browser = weak.lock();
                // A result for an entry the user has paged away from would show the wrong photo.
                if (!browser || generation != browser->m_loadGeneration)
                    return;
                // A failed conversion leaves the previous picture in the image view; the arrows
                // still come back.
                if (filtered)
                    browser->m_imgView->setImage(std::move(filtered));
                browser->enableArrowsAfter(filteredArrowDelay);
            });
        } else {
            enableArrowsAfter(filteredArrowDelay);
        }
        return;
    }
    // Without a filter the picture is set at once. An entry without an item shows an empty image.
    m_imgView->setImage(entry.item ? pictureForTheScreen(*entry.item) : Image());
    enableArrowsAfter(unfilteredArrowDelay);
}

void NewPhotoBrowser::gotoPreviousPage()
{
    // With fewer than two entries the arrows do nothing. Otherwise the index wraps, for example
    // from 0 to 4 of 5, and the page changes without a slide.
    if (m_arrayPhotos.size() < 2)
        return;
    m_currentIndex = m_currentIndex == 0 ? int(m_arrayPhotos.size()) - 1 : m_currentIndex - 1;
    unzoom();
    refreshView();
}

void NewPhotoBrowser::gotoNextPage()
{
    // Wraps from the last entry to the first, for example from 4 of 5 to 0. An index already out
    // of range does nothing.
    if (m_arrayPhotos.size() < 2 || size_t(m_currentIndex) >= m_arrayPhotos.size())
        return;
    m_currentIndex = size_t(m_currentIndex) + 1 == m_arrayPhotos.size() ? 0 : m_currentIndex + 1;
    unzoom();
    refreshView();
}

void NewPhotoBrowser::unzoom()
{
    // Another page shows its photo whole, however it is reached: a zoom kept from the page before would show a
    // corner of the new photo, or the black beside it, on the spot the old one was zoomed to.
    if (m_scrollView->zoomScale() > m_scrollView->minimumZoomScale() || m_scrollView->contentOffset() != Point{0, 0})
        layoutImage();
}

void NewPhotoBrowser::swipeLeft(ui::GestureRecognizer& recognizer)
{
    // Acts only once the swipe has ended. A left swipe shows the next entry, sliding it in from
    // the right.
    if (recognizer.state() != ui::GestureRecognizer::State::Ended || m_arrayPhotos.size() < 2
        || size_t(m_currentIndex) >= m_arrayPhotos.size())
        return;
    m_currentIndex = size_t(m_currentIndex) + 1 == m_arrayPhotos.size() ? 0 : m_currentIndex + 1;
    createView("fromRight");
}

void NewPhotoBrowser::swipeRight(ui::GestureRecognizer& recognizer)
{
    // A right swipe shows the previous entry, from the left; index 0 wraps to the last entry.
    if (recognizer.state() != ui::GestureRecognizer::State::Ended || m_arrayPhotos.size() < 2)
        return;
    m_currentIndex = m_currentIndex == 0 ? int(m_arrayPhotos.size()) - 1 : m_currentIndex - 1;
    createView("fromLeft");
}

void NewPhotoBrowser::createView(const std::string& direction)
{
    setupNavBarAndToolBar();
    // The page as it shows now, zoomed or not, slides out as the new one comes in.
    Image outgoing = ui::Renderer::renderView(*m_scrollView);
    unzoom();
    std::weak_ptr<NewPhotoBrowser> weak = self();
    ui::animate(
        pageChangeAnimation,
        [weak, direction, outgoing = std::move(outgoing)] {
            auto browser = weak.lock();
            if (!browser)
                return;
            browser->pushIn(direction, outgoing);
            // The index is brought back into range after changePhotoAfterSaveDelete removed an
            // entry. For example, erasing index 2 of 3 leaves 2 entries, and index 2 becomes 1.
            if (browser->m_arrayPhotos.empty())
                browser->m_currentIndex = 0;
            else if (size_t(browser->m_currentIndex) >= browser->m_arrayPhotos.size())
                browser->m_currentIndex = int(browser->m_arrayPhotos.size()) - 1;
            browser->updateTitle();
            browser->applyFilteredImage();
        },
        {}, pageChangeAnimation);
}

// For example, with a width of 390 and "fromRight", the scroll view moves from 390 to 0 while the
// old page moves from 0 to −390, both linear over pushDuration. Both use the same key, so a new
// push replaces a running one on each layer.
void NewPhotoBrowser::pushIn(const std::string& direction, const Image& outgoing)
{
    // The new page slides in over the browser's whole width from the side the swipe came from, and pushes the old
    // page out at the other: together they cover the browser all the way, so nothing behind it shows between them.
    // The browser itself stays, its black under both.
    const double width = view().bounds().width();
    const double from = direction == "fromLeft" ? -width : width;
    auto slide = [](double fromValue, double toValue) {
        ui::BasicAnimation push = ui::BasicAnimation::make(pushKeyPath, fromValue, toValue, pushDuration);
        push.timing = ui::TimingFunction::Linear;
        return push;
    };
    m_scrollView->layer().addAnimation(slide(from, 0), pushTransitionKey);
    // Made once and reused for every push. It takes no touches, and its snapshot already has the
    // scroll view's size, so scale-to-fill draws it unchanged.
    if (!m_outgoingPage) {
        m_outgoingPage = std::make_shared<ui::ImageView>();
        m_outgoingPage->setContentMode(ui::ContentMode::ScaleToFill);
        m_outgoingPage->setUserInteractionEnabled(false);
        m_outgoingPage->setAccessibilityIdentifier("browser-outgoing-page");
    }
    // Each push takes a new number. Only the push still numbered last may clear the old page when
    // its animation stops.
    const uint64_t push = ++m_pushGeneration;
    ui::BasicAnimation out = slide(0, -from);
    std::weak_ptr<NewPhotoBrowser> weak = self();
    // Runs whether the animation finished or was replaced; the flag is ignored and only the number
    // decides.
    out.didStop = [weak, push](bool) {
        auto browser = weak.lock();
        // A push replaced by the next one leaves the page to it.
        if (!browser || push != browser->m_pushGeneration)
            return;
        browser->m_outgoingPage->removeFromSuperview();
        browser->m_outgoingPage->setImage({});
    };
    m_outgoingPage->layer().addAnimation(std::move(out), pushTransitionKey);
    m_outgoingPage->setImage(outgoing);
    m_outgoingPage->setFrame(m_scrollView->frame());
    // Inserted below the scroll view so that the new page slides over the old one. This happens on
    // the first push, and again after the last push has taken it out.
    if (m_outgoingPage->superview() != &view())
        view().insertSubviewBelow(m_outgoingPage, *m_scrollView);
}

// When zoomed, a double tap returns to the whole photo and reloads the page. Otherwise it zooms to
// the maximum around the tapped point.
void NewPhotoBrowser::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    if (m_scrollView->zoomScale() > m_scrollView->minimumZoomScale()) {
        m_scrollView->setZoomScale(m_scrollView->minimumZoomScale());
        m_scrollView->setContentMode(ui::ContentMode::Center);
        refreshView();
        return;
    }
    const Point tap = recognizer.locationInView(m_scrollView.get());
    const double zoom = m_scrollView->maximumZoomScale();
    const Size shown = m_scrollView->bounds().size;
    // The visible part at maximum zoom, in unzoomed points. For example, a 390×844 scroll view at
    // zoom 3 shows 130×281.33.
    const Rect target = zoomRect(tap, photoRect(), {shown.width / zoom, shown.height / zoom});
    m_scrollView->setZoomScale(zoom);
    const Size content = m_scrollView->contentSize();
    // Unzoomed coordinates are scaled by the zoom and kept inside the content read after zooming.
    // For example, a target x of 100 gives 300, within 0 to 1170 − 390 = 780.
    m_scrollView->setContentOffset({std::clamp(target.x() * zoom, 0.0, std::max(0.0, content.width - shown.width)),
                                    std::clamp(target.y() * zoom, 0.0, std::max(0.0, content.height - shown.height))});
}

// For example, a 4000×3000 picture in a 390×844 view scales by min(0.0975, 0.281) to 390×292.5,
// and sits at y = (844 − 292.5) / 2 = 275.75. A missing picture gives the whole view.
Rect NewPhotoBrowser::photoRect() const
{
    // Where the fitted photo lies in the unzoomed image view; the rest of the view is black band.
    const Rect area = m_imgView->bounds();
    const Size picture = m_imgView->image() ? m_imgView->image().size() : Size{};
    if (picture.width <= 0 || picture.height <= 0)
        return area;
    const double scale = std::min(area.width() / picture.width, area.height() / picture.height);
    const double width = picture.width * scale, height = picture.height * scale;
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height};
}

// Worked on the photo above: the x span is 0 to 390 with 130 wide, so a tap at 20 gives 20 − 65,
// clamped to 0. A tap at y = 100 in the band is brought to 275.75 and its start clamped to 275.75.
// The first branch guarantees from ≤ to − span, which std::clamp needs.
Rect NewPhotoBrowser::zoomRect(Point tap, const Rect& photo, Size size)
{
    // Centred on the tapped point brought within the photo, and kept within it where the photo is larger than
    // the zoomed view: a tap on the band beside the photo zooms into the photo's nearest part, not into black. A
    // photo narrower than the zoomed view stays in its middle.
    auto place = [](double at, double span, double from, double to) {
        if (to - from <= span)
            return (from + to - span) / 2;
        return std::clamp(std::clamp(at, from, to) - span / 2, from, to - span);
    };
    return {place(tap.x, size.width, photo.x(), photo.maxX()), place(tap.y, size.height, photo.y(), photo.maxY()),
            size.width, size.height};
}

// The image view is what pinching and setZoomScale scale. Each call is logged at debug level.
ui::View* NewPhotoBrowser::viewForZoomingInScrollView(ui::ScrollView&)
{
    zlog::debug("viewForZoomingInScrollView");
    return m_imgView.get();
}

// After turning, the photo is refitted whole and the toolbar is rebuilt for the new bar width.
void NewPhotoBrowser::didRotateFromInterfaceOrientation(ui::InterfaceOrientation)
{
    m_scrollView->setContentMode(ui::ContentMode::Center);
    m_imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    layoutImage();
    setupNavBarAndToolBar();
}

// Flips a copy of the entry, shows the new state on the button, writes the copy back and posts it.
// "All" later reads these flags. An index out of range changes nothing.
void NewPhotoBrowser::selectUnselect()
{
    if (m_currentIndex < 0 || size_t(m_currentIndex) >= m_arrayPhotos.size())
        return;
    PreviewEntry changed = m_arrayPhotos[size_t(m_currentIndex)];
    changed.isSelected = !changed.isSelected;
    if (m_selectButton) {
        m_selectButton->setImage(
            ui::systemSymbolImage(changed.isSelected ? "checkmark.circle.fill" : "circle", browserSymbolSize),
            ui::ControlState::Normal);
        m_selectButton->setSelected(changed.isSelected);
    }
    m_arrayPhotos[size_t(m_currentIndex)] = changed;
    browsernotes::postSelectUnselect(this, changed);
}

void NewPhotoBrowser::showChoice(int tag, const std::string& message)
{
    // The buttons are Cancel, Single and All. The tag tells a save from a delete when the alert is
    // dismissed, and the alert is kept in m_choiceAlert while it shows.
    m_choiceAlert =
        std::make_shared<ui::AlertView>(localized("Single or All Selected"), localized(message),
                                        std::static_pointer_cast<ui::AlertViewDelegate>(self()), localized("Cancel"),
                                        std::vector<std::string>{localized("Single"), localized("All")});
    m_choiceAlert->setTag(tag);
    m_choiceAlert->show();
}

void NewPhotoBrowser::showSaveWarning()
{
    // With a single entry there is nothing to choose, so the current entry is requested at once.
    // Its completion then closes the browser, since one entry is left.
    if (m_arrayPhotos.size() == 1) {
        m_isAllSelectedAction = false;
        return saveCurrentPhoto();
    }
    showChoice(saveAlertTag, "Do you want to SAVE this image\nor all images currently selected?");
}

void NewPhotoBrowser::showDeleteWarning()
{
    if (m_arrayPhotos.size() == 1) {
        m_isAllSelectedAction = false;
        return trashCurrentPhoto();
    }
    showChoice(deleteAlertTag, "Do you want to DELETE this image\nor all images currently selected?");
}

void NewPhotoBrowser::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex)
{
    // The platform's alert puts the cancel button first: "Single" and "All" follow it.
    const int single = alert.firstOtherButtonIndex();
    // For example, with Cancel at 0 and the first other button at 1: 1 means Single, 2 means All,
    // and any other index does nothing.
    if (buttonIndex != single && buttonIndex != single + 1)
        return;
    m_isAllSelectedAction = buttonIndex != single;
    if (alert.tag() == saveAlertTag)
        m_isAllSelectedAction ? saveAllSelectedPhotos() : saveCurrentPhoto();
    else if (alert.tag() == deleteAlertTag)
        m_isAllSelectedAction ? deleteAllSelectedPhotos() : trashCurrentPhoto();
}

// "All" collects the selected entries in browser order; none selected still posts an empty list.
// For the current entry, an index out of range also posts an empty list.
void NewPhotoBrowser::request(Request request, bool allSelected)
{
    std::vector<PreviewEntry> entries;
    if (allSelected) {
        for (const PreviewEntry& entry : m_arrayPhotos)
            if (entry.isSelected)
                entries.push_back(entry);
    } else if (m_currentIndex >= 0 && size_t(m_currentIndex) < m_arrayPhotos.size()) {
        entries.push_back(m_arrayPhotos[size_t(m_currentIndex)]);
    }
    if (request == Request::Save)
        browsernotes::postSaved(this, entries);
    else
        browsernotes::postDeleted(this, entries);
}

void NewPhotoBrowser::changePhotoAfterSaveDelete()
{
    // After an "All" request, or with one entry or none, the browser closes. The flag is reset so
    // the next opening starts with a single action.
    if (m_isAllSelectedAction || m_arrayPhotos.size() <= 1) {
        m_isAllSelectedAction = false;
        if (ui::NavigationController* navigation = navigationController())
            navigation->navigationBar().setAlpha(1.0);
        return dismissAnimated();
    }
    // Saved or deleted alike, the entry leaves the browser. The next one slides in at the same
    // index, for example A B C at index 1 becomes A C showing C.
    if (size_t(m_currentIndex) < m_arrayPhotos.size())
        m_arrayPhotos.erase(m_arrayPhotos.begin() + m_currentIndex);
    setupNavBarAndToolBar();
    createView("fromRight");
}

void NewPhotoBrowser::openFilterView()
{
    // The opener's callback gets the current photo before the close. Without a callback or a valid
    // index the browser only closes.
    if (m_currentIndex >= 0 && size_t(m_currentIndex) < m_arrayPhotos.size() && m_openFilterMode)
        m_openFilterMode(m_arrayPhotos[size_t(m_currentIndex)].item);
    dismissAnimated();
}

void NewPhotoBrowser::dismissAnimated()
{
    // m_overlay stays set until the delayed pop, so every close requested during closeDelay
    // seconds is ignored.
    if (m_overlay)
        return;   // a close is already under way
    // Over the whole browser as it stands, also when the phone turns while it closes.
    m_overlay = std::make_shared<ui::View>(view().bounds());
    m_overlay->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_overlay->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    m_overlay->setAccessibilityIdentifier("browser-closing");
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter(m_overlay->bounds().center());
    spinner->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                                 | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    spinner->startAnimating();
    m_overlay->addSubview(spinner);
    view().addSubview(m_overlay);
    std::weak_ptr<NewPhotoBrowser> weak = self();
    dispatch::mainQueue().after(closeDelay, [weak] {
        auto browser = weak.lock();
        if (!browser)
            return;
        // The overlay is cleared before the pop so that a browser shown again can close again.
        browser->m_overlay->removeFromSuperview();
        browser->m_overlay.reset();
        if (ui::NavigationController* navigation = browser->navigationController())
            navigation->popViewController(true);
    });
}
