#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"

#include "platform/av/media/Asset.h"
#include "platform/av/media/Player.h"
#include "platform/av/media/PlayerItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PlayerView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"
#include "src/Classes/TurboPreview/TurboFrameSaver.h"
#include "src/Classes/TurboPreview/ZTTimelineThumbsCell.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int thumbnailCount = 8;
constexpr double fastForwardInterval = 0.1;
constexpr double slideDuration = 0.2;

bool isPad() { return ui::Device::current().isPad(); }
double stripSide() { return isPad() ? 80 : 40; }
double chromeBorder() { return isPad() ? 4 : 2; }
double chromeCorner() { return isPad() ? 10 : 5; }

void setCentre(ui::View& view, Point centre)
{
    Rect frame = view.frame();
    view.setFrame({centre.x - frame.width() / 2, centre.y - frame.height() / 2, frame.width(), frame.height()});
}

}

std::shared_ptr<ZTTurboPreviewController> ZTTurboPreviewController::create()
{
    return std::shared_ptr<ZTTurboPreviewController>(new ZTTurboPreviewController());
}

ZTTurboPreviewController::ZTTurboPreviewController() : m_saver(TurboFrameSaver::create()) {}

ZTTurboPreviewController::~ZTTurboPreviewController()
{
    if (m_forwardTimer)
        m_forwardTimer->invalidate();
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    if (isViewLoaded())
        for (const auto& recognizer : std::vector(view().gestureRecognizers()))
            view().removeGestureRecognizer(*recognizer);
    zlog::info("Turbo Preview Dealloc");
}

std::shared_ptr<ZTTurboPreviewController> ZTTurboPreviewController::self()
{
    return std::static_pointer_cast<ZTTurboPreviewController>(shared_from_this());
}

void ZTTurboPreviewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    m_selectedFrameIndexes.clear();
    setTitle(localized("Turbo Mode"));
    root.setBackgroundColor(Color::black());

    m_selectAllButton = ui::Button::create(ui::ButtonType::Custom, {20, 90, 48, 48});
    m_selectAllButton->setBackgroundColor(Color::black());
    m_selectAllButton->layer().setCornerRadius(5);
    m_selectAllButton->setImage(ui::imageNamed("select_all_empty"), ui::ControlState::Normal);
    m_selectAllButton->setImage(ui::imageNamed("select_all"), ui::ControlState::Selected);
    m_selectAllButton->setAccessibilityIdentifier("turboSelectAll");
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    m_selectAllButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto controller = weak.lock())
            controller->selectAllButtonPressed();
    });

    m_thumbsTableView = HorizontalTableView::create();
    m_thumbsTableView->setAlpha(0);
    m_thumbsTableView->setBackgroundColor(Color::clear());
    m_thumbsTableView->scrollView().setBackgroundColor(Color::clear());
    m_thumbsTableView->scrollView().setBounces(false);
    m_thumbsTableView->layer().setBorderColor(Color::white(1));
    m_thumbsTableView->layer().setBorderWidth(chromeBorder());
    m_thumbsTableView->layer().setCornerRadius(chromeCorner());
    m_thumbsTableView->setClipsToBounds(true);
    m_thumbsTableView->setAccessibilityIdentifier("turboStrip");
    m_thumbsTableView->setDelegate(self());

    m_thumbsHeadView = std::make_shared<ui::View>();
    m_thumbsHeadView->setAlpha(0);
    m_thumbsHeadView->setBackgroundColor(Color::white(0, 0.3));
    m_thumbsHeadView->layer().setBorderColor(Color::white(1));
    m_thumbsHeadView->layer().setBorderWidth(chromeBorder());
    m_thumbsHeadView->layer().setCornerRadius(chromeCorner());
    m_thumbsHeadView->setClipsToBounds(true);
    m_thumbsHeadView->setAccessibilityIdentifier("turboHead");

    m_counterLabel = std::make_shared<ui::Label>();
    m_counterLabel->layer().setCornerRadius(chromeCorner());
    m_counterLabel->setClipsToBounds(true);
    m_counterLabel->setBackgroundColor(Color::white(0, 0.6));
    m_counterLabel->setTextColor(Color::white(1));
    m_counterLabel->setTextAlignment(TextAlignment::Center);
    m_counterLabel->setFont(Font::boldSystemFont(isPad() ? 20 : 14));
    m_counterLabel->setAccessibilityIdentifier("turboCounter");

    auto makePane = [this](std::shared_ptr<ui::ScrollView>& pane, std::shared_ptr<ui::PlayerView>& holder,
                           const char* identifier) {
        pane = std::make_shared<ui::ScrollView>();
        pane->setMinimumZoomScale(1);
        pane->setMaximumZoomScale(3);
        pane->setClipsToBounds(true);
        pane->setContentOffset({0, 0});
        pane->setDelegate(self());
        pane->setAccessibilityIdentifier(identifier);
        holder = std::make_shared<ui::PlayerView>();
        holder->setVideoGravity(av::PlayerLayer::VideoGravity::ResizeAspect);
        pane->addSubview(holder);
    };
    makePane(m_firstViewHoldingScrollView, m_firstLayerHoldingView, "turboPane1");
    makePane(m_secondViewHoldingScrollView, m_secondLayerHoldingView, "turboPane2");

    root.addSubview(m_firstViewHoldingScrollView);
    root.addSubview(m_secondViewHoldingScrollView);
    root.addSubview(m_thumbsTableView);
    root.addSubview(m_counterLabel);
    root.addSubview(m_thumbsHeadView);
    root.addSubview(m_selectAllButton);
    m_sideScrollView = m_secondViewHoldingScrollView.get();
    m_sideScrollView->setFrame({root.frame().width(), 0, 0, 0});
    m_sideScrollView->setHidden(true);
    addGestureRecognizers();
}

void ZTTurboPreviewController::addGestureRecognizers()
{
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    auto act = [weak](void (ZTTurboPreviewController::*handler)(ui::GestureRecognizer&)) {
        return [weak, handler](ui::GestureRecognizer& recognizer) {
            if (auto controller = weak.lock())
                ((*controller).*handler)(recognizer);
        };
    };
    auto swipeLeft = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto controller = weak.lock())
            controller->handleSwipeLeft();
    });
    swipeLeft->setDirection(ui::SwipeDirection::Left);
    auto swipeRight = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto controller = weak.lock())
            controller->handleSwipeRight();
    });
    swipeRight->setDirection(ui::SwipeDirection::Right);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(act(&ZTTurboPreviewController::handleDoubleTap));
    doubleTap->setNumberOfTapsRequired(2);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>(act(&ZTTurboPreviewController::handleSingleTap));
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(act(&ZTTurboPreviewController::longPress));
    press->setMinimumPressDuration(1.0);
    auto pan = std::make_shared<ui::PanGestureRecognizer>(act(&ZTTurboPreviewController::handlePan));
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    m_swipeLeftGesture = swipeLeft;
    m_swipeRightGesture = swipeRight;
    m_doubleTap = doubleTap;
    m_singleTap = singleTap;
    m_longPress = press;
    m_panGesture = pan;
    for (const auto& recognizer : {m_swipeLeftGesture, m_swipeRightGesture, m_doubleTap, m_singleTap, m_longPress}) {
        recognizer->setDelegate(self());
        view().addGestureRecognizer(recognizer);
    }
    m_panGesture->setDelegate(self());
    m_thumbsHeadView->addGestureRecognizer(m_panGesture);
}

void ZTTurboPreviewController::viewDidLoad() { setupFrameAccordingToOrientation(); }

void ZTTurboPreviewController::viewWillAppear(bool)
{
    if (m_orientationObserver)
        return;
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // The interface turns after the device has: the layout reads the turned interface on the next turn.
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr, [weak](const Notification&) {
            dispatch::mainQueue().async([weak] {
                if (auto controller = weak.lock()) {
                    controller->setupFrameAccordingToOrientation();
                    controller->setupNavBarAndToolBar();
                }
            });
        });
}

void ZTTurboPreviewController::viewDidAppear(bool)
{
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->toolbar().setBarStyle(ui::BarStyle::Black);
        navigation->toolbar().setTranslucent(true);
        navigation->setToolbarHidden(false);
    }
    setupNavBarAndToolBar();
}

void ZTTurboPreviewController::viewWillDisappear(bool)
{
    stopFastForward();
    m_bars.remove();
}

void ZTTurboPreviewController::viewDidDisappear(bool)
{
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    m_orientationObserver.reset();
}

void ZTTurboPreviewController::loadPreviewForFileAtPath(const std::filesystem::path& moviePath,
                                                        const std::filesystem::path& thumbsFolderPath,
                                                        const std::vector<ZTSubSessionInfo>& subSessionInfos,
                                                        int64_t framesCount)
{
    view();
    m_subSessionInfos = subSessionInfos;
    m_currentSubSessionInfo = subSessionInfos.empty() ? std::nullopt : std::optional(subSessionInfos.front());
    m_currentFrame = 1;
    m_framesCount = std::max<int64_t>(framesCount, 0);
    m_sourceFilePath = moviePath;
    m_shouldPreviewAllImages = true;
    m_lastJumpFrameIndex = 0;
    m_selectedFrameIndexes.clear();
    updatePreviewTransformForCurrentSubSessionOrientation();
    updateTitle();
    updateThumbsHeadPosition();

    m_playerItem = av::PlayerItem::create(av::Asset::create(moviePath));
    if (m_playerItem->status() != av::PlayerItem::Status::ReadyToPlay)
        zlog::warning("Turbo preview: ", moviePath.string(), " cannot be shown: ", m_playerItem->error().message);
    m_player = av::Player::create(m_playerItem);
    m_firstLayerHoldingView->setPlayer(m_player);
    m_secondLayerHoldingView->setPlayer(nullptr);
    setupNavBarAndToolBar();

    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < thumbnailCount; ++i)
        paths.push_back(thumbsFolderPath.string() + "/" + std::to_string(i) + ".jpg");
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    dispatch::mainQueue().async([weak, paths = std::move(paths)] {
        auto controller = weak.lock();
        if (!controller)
            return;
        controller->m_thumbPaths = paths;
        ui::animate(0.3, [controller] {
            controller->m_thumbsTableView->setAlpha(0.85);
            controller->m_thumbsHeadView->setAlpha(1.0);
        });
        controller->m_thumbsTableView->refreshData();
    });
}

void ZTTurboPreviewController::setupFrameAccordingToOrientation()
{
    const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    double margin = 0;
    if (ui::isLandscape(orientation) && m_currentOrientation != 4) {
        margin = 25;
        m_currentOrientation = 4;
    } else if (ui::isPortrait(orientation) && m_currentOrientation != 1) {
        margin = 30;
        m_currentOrientation = 1;
    } else {
        return;
    }
    const double w = view().frame().width(), h = view().frame().height();
    const AffineTransform firstTransform = m_firstViewHoldingScrollView->transform();
    const AffineTransform secondTransform = m_secondViewHoldingScrollView->transform();
    m_firstViewHoldingScrollView->setTransform(AffineTransform::identity());
    m_secondViewHoldingScrollView->setTransform(AffineTransform::identity());
    const Rect inner{0, 0, w, h - 2 * margin};
    m_firstViewHoldingScrollView->setFrame({0, margin, w, h - 2 * margin});
    m_secondViewHoldingScrollView->setFrame({m_secondViewHoldingScrollView->frame().x(), margin, w, h - 2 * margin});
    for (ui::ScrollView* pane : {m_firstViewHoldingScrollView.get(), m_secondViewHoldingScrollView.get()})
        pane->setContentSize(inner.size);
    m_firstLayerHoldingView->setFrame(inner);
    m_secondLayerHoldingView->setFrame(inner);
    m_firstViewHoldingScrollView->setTransform(firstTransform);
    m_secondViewHoldingScrollView->setTransform(secondTransform);

    const double s = stripSide();
    Rect strip{s, h - 3.5 * s, w - 2 * s, s};
    strip = {(w - strip.width()) / 2, strip.y(), strip.width(), strip.height()};
    m_thumbsTableView->setFrame(strip);
    const double stripHeight = strip.height();
    m_thumbsHeadView->setFrame({0, 0, 0.75 * stripHeight, 1.25 * stripHeight});
    setCentre(*m_thumbsHeadView, {strip.x(), strip.center().y});
    const double c = isPad() ? 150 : 100;
    m_counterLabel->setFrame({0, 0, c, 0.2 * c});
    setCentre(*m_counterLabel, {strip.center().x, strip.center().y - stripHeight});

    m_firstViewHoldingScrollView->setContentOffset({0, 0});
    m_secondViewHoldingScrollView->setContentOffset({0, 0});
    updateThumbsHeadPosition();
    updatePreviewTransformForCurrentSubSessionOrientation();
}

void ZTTurboPreviewController::setupNavBarAndToolBar()
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    auto call = [weak](void (ZTTurboPreviewController::*action)()) {
        return [weak, action] {
            if (auto controller = weak.lock())
                ((*controller).*action)();
        };
    };
    TurboPreviewBars::Actions actions{
        .back = call(&ZTTurboPreviewController::backButtonPressed),
        .done = call(&ZTTurboPreviewController::doneButtonPressed),
        .toggle = call(&ZTTurboPreviewController::toggleButtonPressed),
        .previous = call(&ZTTurboPreviewController::goLeftButtonPressed),
        .select = call(&ZTTurboPreviewController::selectUnselect),
        .next = call(&ZTTurboPreviewController::goRightButtonPressed),
        .save = call(&ZTTurboPreviewController::showSaveWarning),
    };
    const int64_t n = framesInMode();
    m_bars.build(*navigation,
                 {.allFrames = m_shouldPreviewAllImages,
                  .canGoBack = m_currentFrame > 1,
                  .canGoForward = m_currentFrame<n, .frameMarked = n> 0 && isFrameMarked(shownFrameNumber())},
                 actions);
}

void ZTTurboPreviewController::updatePreviewTransformForCurrentSubSessionOrientation()
{
    const AffineTransform turn =
        AffineTransform::rotation(turboframes::previewRotationForSubSession(m_currentSubSessionInfo));
    m_firstViewHoldingScrollView->setTransform(turn);
    m_secondViewHoldingScrollView->setTransform(turn);
    const double w = view().frame().width(), h = view().frame().height();
    if (std::abs(m_firstViewHoldingScrollView->frame().width() - w) < 0.5)
        return;
    // A quarter turn: the panes keep their unturned bounds, centred on the screen (the side one left of it).
    const Rect b = m_firstViewHoldingScrollView->bounds();
    const Rect inner{0, 0, b.width(), b.height()};
    m_firstLayerHoldingView->setFrame(inner);
    m_secondLayerHoldingView->setFrame(inner);
    ui::ScrollView& focused = focusedScrollView();
    focused.setBounds(inner);
    focused.setContentSize(inner.size);
    focused.setCenter({w / 2, h / 2});
    m_sideScrollView->setBounds(inner);
    m_sideScrollView->setContentSize(inner.size);
    m_sideScrollView->setCenter({-w / 2, h / 2});
}

void ZTTurboPreviewController::updateTitle()
{
    char text[64];
    std::snprintf(text, sizeof text, "%lld of %lld", static_cast<long long>(m_currentFrame),
                  static_cast<long long>(framesInMode()));
    m_counterLabel->setText(text);
}

void ZTTurboPreviewController::updateThumbsHeadPosition()
{
    const int64_t n = framesInMode();
    const Rect strip = m_thumbsTableView->frame();
    m_thumbsHeadDisplacementPerFrame = n > 0 ? strip.width() / double(n) : 0;
    const double x =
        m_currentFrame < 2 ? strip.x() : strip.x() + double(m_currentFrame) * m_thumbsHeadDisplacementPerFrame;
    setCentre(*m_thumbsHeadView, {x, m_thumbsHeadView->center().y});
}

int64_t ZTTurboPreviewController::framesInMode() const
{
    return m_shouldPreviewAllImages ? m_framesCount : int64_t(m_selectedFrameIndexes.size());
}

int64_t ZTTurboPreviewController::frameNumberAtPosition(int64_t position) const
{
    if (m_shouldPreviewAllImages)
        return position;
    if (position < 1 || position > int64_t(m_selectedFrameIndexes.size()))
        return 0;
    return m_selectedFrameIndexes[size_t(position - 1)];
}

int64_t ZTTurboPreviewController::shownFrameNumber() const { return frameNumberAtPosition(m_currentFrame); }

bool ZTTurboPreviewController::isFrameMarked(int64_t frameNumber) const
{
    return m_selectAllButton->isSelected()
        || std::binary_search(m_selectedFrameIndexes.begin(), m_selectedFrameIndexes.end(), frameNumber);
}

ui::ScrollView& ZTTurboPreviewController::focusedScrollView() const
{
    return m_sideScrollView == m_secondViewHoldingScrollView.get() ? *m_firstViewHoldingScrollView
                                                                   : *m_secondViewHoldingScrollView;
}

ui::PlayerView& ZTTurboPreviewController::focusedPlayerView() const
{
    return m_sideScrollView == m_secondViewHoldingScrollView.get() ? *m_firstLayerHoldingView
                                                                   : *m_secondLayerHoldingView;
}

void ZTTurboPreviewController::moveToFrameIndex(int64_t frameIndex)
{
    const int64_t step = frameIndex - m_lastJumpFrameIndex;
    m_lastJumpFrameIndex = frameIndex;
    if (step != 0)
        m_playerItem->stepByCount(int(step));
}

// Follows the frame to the sub-session that recorded it, however far the step went.
void ZTTurboPreviewController::trackSubSession()
{
    auto info = turboframes::subSessionForFrame(m_subSessionInfos, shownFrameNumber() - 1);
    if (!info || info == m_currentSubSessionInfo)
        return;
    m_currentSubSessionInfo = info;
    updatePreviewTransformForCurrentSubSessionOrientation();
}

void ZTTurboPreviewController::updateArrowButtons()
{
    if (ui::Button* previous = m_bars.previousButton())
        previous->setEnabled(m_currentFrame > 1);
    if (ui::Button* next = m_bars.nextButton())
        next->setEnabled(m_currentFrame < framesInMode());
    if (ui::Button* select = m_bars.selectButton())
        select->setSelected(framesInMode() > 0 && isFrameMarked(shownFrameNumber()));
}

bool ZTTurboPreviewController::swipePreviewForLeftSwipeFlag(bool next)
{
    const int64_t n = framesInMode();
    const bool may = m_playerItem
        && (next ? m_playerItem->canStepForward() && m_currentFrame < n
                 : m_playerItem->canStepBackward() && m_currentFrame > 1);
    if (!may) {
        zlog::info(next ? "Reached End." : "Reached Start.");
        return false;
    }
    const int64_t position = next ? m_currentFrame + 1 : m_currentFrame - 1;
    moveToFrameIndex(frameNumberAtPosition(position) - 1);
    m_sideScrollView->setHidden(false);
    (m_sideScrollView == m_secondViewHoldingScrollView.get() ? m_secondLayerHoldingView : m_firstLayerHoldingView)
        ->setPlayer(m_player);
    m_currentFrame = position;
    updateThumbsHeadPosition();
    updateTitle();
    trackSubSession();
    if (!m_shouldFastForward)
        animateContainerViewsForLeftwardsFlag(next);
    else
        m_sideScrollView->setHidden(true);
    updateArrowButtons();
    return true;
}

void ZTTurboPreviewController::animateContainerViewsForLeftwardsFlag(bool next)
{
    ui::ScrollView& focused = focusedScrollView();
    ui::ScrollView* side = m_sideScrollView;
    const Rect focusedFrame = focused.frame();
    const double width = side->frame().width();
    side->setFrame({next ? width : -width, side->frame().y(), side->frame().width(), side->frame().height()});
    side->setHidden(false);
    // The pane coming in is the focused one from now on; the one leaving waits off screen.
    m_sideScrollView = &focused;
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    ui::ScrollView* leaving = &focused;
    ui::animate(
        slideDuration,
        [side, leaving, focusedFrame, next] {
            side->setFrame(focusedFrame);
            leaving->setFrame({next ? -focusedFrame.width() : focusedFrame.width(), focusedFrame.y(),
                               focusedFrame.width(), focusedFrame.height()});
        },
        [weak, leaving](bool) {
            auto controller = weak.lock();
            if (controller && controller->m_sideScrollView == leaving)
                leaving->setHidden(true);
        });
}

void ZTTurboPreviewController::jumpToPosition(int64_t position)
{
    m_currentFrame = position;
    moveToFrameIndex(frameNumberAtPosition(position) - 1);
    trackSubSession();
    updateThumbsHeadPosition();
    updateTitle();
    updateArrowButtons();
}

void ZTTurboPreviewController::setShouldPreviewAllImages(bool all)
{
    m_shouldPreviewAllImages = all;
    if (ui::Button* toggle = m_bars.toggleButton())
        toggle->setTitle(localized(all ? "Selected" : "All Images"), ui::ControlState::Normal);
}

void ZTTurboPreviewController::toggleButtonPressed()
{
    if (m_shouldPreviewAllImages && m_selectedFrameIndexes.empty()) {
        auto alert = std::make_shared<ui::AlertView>(localized("No selected Images"),
                                                     localized("Please select some images first."),
                                                     std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
        alert->show();
        return;
    }
    setShouldPreviewAllImages(!m_shouldPreviewAllImages);
    // Both ways the player starts again from the movie's first frame.
    if (m_playerItem)
        m_playerItem->seekToTime(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
    m_lastJumpFrameIndex = 0;
    jumpToPosition(1);
}

void ZTTurboPreviewController::selectUnselect()
{
    if (framesInMode() == 0)
        return;
    const int64_t number = shownFrameNumber();
    auto at = std::lower_bound(m_selectedFrameIndexes.begin(), m_selectedFrameIndexes.end(), number);
    const bool marked = at != m_selectedFrameIndexes.end() && *at == number;
    if (m_shouldPreviewAllImages) {
        if (marked)
            m_selectedFrameIndexes.erase(at);
        else
            m_selectedFrameIndexes.insert(at, number);
        if (ui::Button* select = m_bars.selectButton())
            select->setSelected(!select->isSelected());
        return;
    }
    // Selected-only: the frame shown leaves the marks; the next marked frame (or the previous one at the end)
    // is shown, and with none left the screen goes back to every frame.
    if (!marked)
        return;
    m_selectedFrameIndexes.erase(at);
    if (m_selectedFrameIndexes.empty()) {
        setShouldPreviewAllImages(true);
        jumpToPosition(std::min(number, m_framesCount));
        return;
    }
    jumpToPosition(std::min<int64_t>(m_currentFrame, int64_t(m_selectedFrameIndexes.size())));
}

void ZTTurboPreviewController::selectAllButtonPressed()
{
    m_selectAllButton->setSelected(!m_selectAllButton->isSelected());
    if (ui::Button* select = m_bars.selectButton())
        select->setSelected(m_selectAllButton->isSelected() || isFrameMarked(shownFrameNumber()));
}

void ZTTurboPreviewController::goLeftButtonPressed()
{
    m_shouldFastForward = true;
    swipePreviewForLeftSwipeFlag(false);
    m_shouldFastForward = false;
}

void ZTTurboPreviewController::goRightButtonPressed()
{
    m_shouldFastForward = true;
    swipePreviewForLeftSwipeFlag(true);
    m_shouldFastForward = false;
}

void ZTTurboPreviewController::handleSwipeLeft() { swipePreviewForLeftSwipeFlag(true); }

void ZTTurboPreviewController::handleSwipeRight() { swipePreviewForLeftSwipeFlag(false); }

void ZTTurboPreviewController::handleSingleTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizer::State::Ended)
        return;
    const Point inView = recognizer.locationInView(&view());
    const Rect strip = m_thumbsTableView->frame();
    if (!strip.contains(inView) || m_thumbsTableView->isHidden()) {
        ui::NavigationController* navigation = navigationController();
        const bool hidden = navigation ? !navigation->isNavigationBarHidden() : !m_thumbsTableView->isHidden();
        if (navigation)
            navigation->setNavigationBarHidden(hidden);
        m_thumbsTableView->setHidden(hidden);
        m_thumbsHeadView->setHidden(hidden);
        m_counterLabel->setHidden(hidden);
        return;
    }
    m_shouldFastForward = true;
    const double x = recognizer.locationInView(m_thumbsTableView.get()).x;
    if (x <= 0 || x >= strip.width())
        return;
    const int64_t f = turboframes::stripPosition(x, strip.width(), framesInMode());
    const int64_t old = m_currentFrame;
    m_currentFrame = f;
    swipePreviewForLeftSwipeFlag(f < old);
}

void ZTTurboPreviewController::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    ui::ScrollView& pane = focusedScrollView();
    if (pane.zoomScale() <= pane.minimumZoomScale()) {
        const Point tap = recognizer.locationInView(&pane);
        const double scale = pane.maximumZoomScale();
        pane.setZoomScale(scale);
        // The tapped point comes to the middle of the pane, as far as the zoomed picture reaches.
        const Size size = pane.bounds().size;
        pane.setContentOffset({std::clamp(tap.x * scale - size.width / 2, 0.0, size.width * (scale - 1)),
                               std::clamp(tap.y * scale - size.height / 2, 0.0, size.height * (scale - 1))});
    } else {
        pane.setZoomScale(pane.minimumZoomScale());
        pane.setContentMode(ui::ContentMode::Center);
    }
}

void ZTTurboPreviewController::longPress(ui::GestureRecognizer& recognizer)
{
    using State = ui::GestureRecognizer::State;
    if (recognizer.state() == State::Began) {
        m_shouldFastForward = true;
        std::weak_ptr<ZTTurboPreviewController> weak = self();
        if (m_forwardTimer)
            m_forwardTimer->invalidate();
        m_forwardTimer = dispatch::Timer::scheduled(fastForwardInterval, true, [weak](dispatch::Timer& timer) {
            auto controller = weak.lock();
            if (!controller) {
                timer.invalidate();
                return;
            }
            controller->handleSwipeLeft();
        });
    } else if (recognizer.state() == State::Ended || recognizer.state() == State::Cancelled) {
        stopFastForward();
    }
}

void ZTTurboPreviewController::stopFastForward()
{
    if (m_forwardTimer)
        m_forwardTimer->invalidate();
    m_forwardTimer.reset();
    m_shouldFastForward = false;
}

void ZTTurboPreviewController::handlePan(ui::GestureRecognizer& recognizer)
{
    using State = ui::GestureRecognizer::State;
    const Point point = recognizer.locationInView(m_thumbsTableView.get());
    const double width = m_thumbsTableView->frame().width();
    switch (recognizer.state()) {
    case State::Began:
        m_shouldFastForward = true;
        m_lastPanPoint = point;
        break;
    case State::Changed:
        if (point.x > m_lastPanPoint.x && m_lastPanPoint.x < width) {
            m_currentFrame = turboframes::stripPosition(point.x, width, framesInMode());
            swipePreviewForLeftSwipeFlag(true);
            m_lastPanPoint = point;
        } else if (point.x < m_lastPanPoint.x && m_lastPanPoint.x > 0) {
            m_currentFrame = turboframes::stripPosition(point.x, width, framesInMode());
            swipePreviewForLeftSwipeFlag(false);
            m_lastPanPoint = point;
        }
        break;
    case State::Ended:
    case State::Cancelled:
    case State::Failed:
        m_shouldFastForward = false;
        m_lastPanPoint = {0, 0};
        updateThumbsHeadPosition();
        break;
    default: break;
    }
}

void ZTTurboPreviewController::backButtonPressed()
{
    if (auto delegate = m_delegate.lock()) {
        delegate->turboPreviewControllerDidPressBackButton();
        return;
    }
    if (ui::NavigationController* navigation = navigationController())
        navigation->dismissViewController(true);
}

void ZTTurboPreviewController::doneButtonPressed()
{
    auto alert = std::make_shared<ui::AlertView>(
        localized("Finished?"),
        localized("Are you DONE reviewing your\nimages? UNSAVED images will\nbe ERASED from memory!"), self(),
        localized("Cancel"), std::vector<std::string>{localized("Yes")});
    alert->setTag(tagDoneAlert);
    alert->show();
}

void ZTTurboPreviewController::showSaveWarning()
{
    if (m_framesCount <= 1)
        return;
    auto alert = std::make_shared<ui::AlertView>(
        localized("Single or All Selected"),
        localized("Do you want to SAVE this image\nor all images currently selected?"), self(), std::nullopt,
        std::vector<std::string>{localized("Single"), localized("All Selected")});
    alert->addButtonWithTitle(localized("Cancel"));
    alert->setTag(tagSaveAlert);
    alert->show();
}

void ZTTurboPreviewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex)
{
    if (alert.tag() == tagDoneAlert) {
        if (buttonIndex != alert.firstOtherButtonIndex())
            return;
        if (auto delegate = m_delegate.lock())
            delegate->turboPreviewControllerDidFinishWithCurrentSession();
        backButtonPressed();
        return;
    }
    if (alert.tag() != tagSaveAlert || buttonIndex > 1 || buttonIndex < 0)
        return;
    const TurboBurst burst{m_sourceFilePath, m_framesCount, m_subSessionInfos};
    if (buttonIndex == 0) {
        m_saver->saveFrame(burst, shownFrameNumber() - 1);
        return;
    }
    std::vector<int64_t> frames;
    if (m_selectAllButton->isSelected()) {
        for (int64_t i = 0; i < m_framesCount; ++i)
            frames.push_back(i);
    } else {
        for (int64_t number : m_selectedFrameIndexes)
            frames.push_back(number - 1);
    }
    if (frames.empty()) {
        auto none = std::make_shared<ui::AlertView>(localized("No Images Selected"), "",
                                                    std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
        none->show();
        return;
    }
    m_saver->saveFrames(burst, std::move(frames), viewPointer());
}

ui::View* ZTTurboPreviewController::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    if (&scrollView == m_firstViewHoldingScrollView.get())
        return m_firstLayerHoldingView.get();
    if (&scrollView == m_secondViewHoldingScrollView.get())
        return m_secondLayerHoldingView.get();
    return nullptr;
}

bool ZTTurboPreviewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                                   const ui::Touch& touch)
{
    if (touch.view() == m_thumbsTableView.get())
        return &recognizer == m_panGesture.get();
    const ui::ScrollView& pane = focusedScrollView();
    if (pane.zoomScale() > 1) {
        if (&recognizer == m_swipeLeftGesture.get())
            return pane.contentSize().width <= pane.contentOffset().x + pane.frame().width();
        if (&recognizer == m_swipeRightGesture.get())
            return pane.contentOffset().x <= 0;
    }
    return true;
}

unsigned ZTTurboPreviewController::numberOfColumnsForTableView(HorizontalTableView&) { return thumbnailCount; }

float ZTTurboPreviewController::columnWidthForTableView(HorizontalTableView&)
{
    return float((view().frame().width() - 2 * stripSide()) / thumbnailCount);
}

std::shared_ptr<ui::View> ZTTurboPreviewController::tableViewViewForIndex(HorizontalTableView& table, unsigned index)
{
    std::shared_ptr<ZTTimelineThumbsCell> cell =
        std::dynamic_pointer_cast<ZTTimelineThumbsCell>(table.dequeueColumnView());
    const double width = table.columnWidth();
    if (!cell)
        cell = std::make_shared<ZTTimelineThumbsCell>();
    cell->setFrame({0, 0, width, table.bounds().height()});
    cell->setAccessibilityIdentifier("turboThumb" + std::to_string(index));
    Image picture;
    if (index < m_thumbPaths.size()) {
        if (auto read = Image::withContentsOfFile(m_thumbPaths[index]))
            picture = *read;
    }
    cell->imageView().setImage(picture);
    return cell;
}
