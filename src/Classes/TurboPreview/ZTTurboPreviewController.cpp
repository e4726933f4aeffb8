/*
 * Runs the Turbo preview screen. loadView builds the layout, the alerts and the gestures and hands
 * each one closures that hold the controller weakly, so none of them keeps it alive.
 * loadPreviewForFileAtPath takes the recording into m_positions, opens a player and fades in the
 * thumbnails. Every step, by swipe, arrow, jump or mode change, moves m_positions and steps the
 * player by the difference, then refreshes the head, the counter, the turn and the arrows. Leaving
 * releases the player and the thumbnails (m_mediaReleased), and appearing again rebuilds them at
 * the frame that was shown.
 */
#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"
#include "src/Classes/TurboPreview/TurboFrameSaver.h"
#include "src/Classes/TurboPreview/TurboPreviewAlerts.h"
#include "src/Classes/TurboPreview/TurboPreviewGestures.h"
#include "src/Classes/TurboPreview/TurboPreviewLayout.h"

#include <algorithm>

std::shared_ptr<ZTTurboPreviewController> ZTTurboPreviewController::create()
{
    return std::shared_ptr<ZTTurboPreviewController>(new ZTTurboPreviewController());
}

// Each controller owns its own saver; both saving actions in the alerts go through it.
ZTTurboPreviewController::ZTTurboPreviewController() : m_saver(TurboFrameSaver::create()) {}

ZTTurboPreviewController::~ZTTurboPreviewController()
{
    // On teardown the controller ends a running long press, drops the orientation observer and
    // takes the recognizers off its view.
    if (m_gestures)
        m_gestures->stopFastForward();
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    if (isViewLoaded())
        for (const auto& recognizer : std::vector(view().gestureRecognizers()))
            view().removeGestureRecognizer(*recognizer);
    zlog::info("Turbo Preview Dealloc");
}

std::shared_ptr<ZTTurboPreviewController> ZTTurboPreviewController::self()
{
    // Narrows the ViewController's shared_from_this; this works only once create has put the
    // object in a shared_ptr.
    return std::static_pointer_cast<ZTTurboPreviewController>(shared_from_this());
}

// The parts ---------------------------------------------------------------------------------------------------

void ZTTurboPreviewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    setTitle(localized("Turbo Mode"));
    root.setBackgroundColor(Color::black());
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    m_layout = TurboPreviewLayout::create(root, [weak] {
        if (auto controller = weak.lock())
            controller->selectAllButtonPressed();
    });
    // finish tells the delegate the recording may go and then leaves. saveShownFrame turns the
    // shown 1-based frame number into the saver's 0-based index.
    m_alerts = std::make_shared<TurboPreviewAlerts>(TurboPreviewAlerts::Actions{
        .finish =
            [weak] {
                auto controller = weak.lock();
                if (!controller)
                    return;
                if (auto delegate = controller->m_delegate.lock())
                    delegate->turboPreviewControllerDidFinishWithCurrentSession();
                controller->backButtonPressed();
            },
        .saveShownFrame =
            [weak] {
                if (auto controller = weak.lock())
                    controller->m_saver->saveFrame(controller->burst(), controller->shownFrameNumber() - 1);
            },
        .saveMarkedFrames =
            [weak] {
                if (auto controller = weak.lock())
                    controller->saveMarkedFrames();
            },
        .leave =
            [weak] {
                if (auto controller = weak.lock())
                    controller->backButtonPressed();
            },
    });
    // The gestures come last because they are attached to the layout's head and keep a reference
    // to the layout.
    makeGestures();
}

void ZTTurboPreviewController::makeGestures()
{
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // Once the controller is gone, step answers false and both counts answer 0, so the gestures
    // stop moving.
    m_gestures = TurboPreviewGestures::create(
        view(), *m_layout,
        TurboPreviewGestures::Host{
            .step =
                [weak](bool next) {
                    auto controller = weak.lock();
                    return controller && controller->swipePreviewForLeftSwipeFlag(next);
                },
            .currentFrame =
                [weak] {
                    auto controller = weak.lock();
                    return controller ? controller->currentFrame() : int64_t(0);
                },
            .setCurrentFrame =
                [weak](int64_t position) {
                    if (auto controller = weak.lock())
                        controller->m_positions.setCurrentFrame(position);
                },
            .framesInMode =
                [weak] {
                    auto controller = weak.lock();
                    return controller ? controller->m_positions.framesInMode() : int64_t(0);
                },
            .setFastForward =
                [weak](bool fast) {
                    if (auto controller = weak.lock())
                        controller->m_shouldFastForward = fast;
                },
            .toggleChrome =
                [weak] {
                    if (auto controller = weak.lock())
                        controller->toggleChrome();
                },
            .placeHead =
                [weak] {
                    if (auto controller = weak.lock())
                        controller->updateThumbsHeadPosition();
                },
        });
}

// These accessors pass through to the layout, which owns the views.
const std::vector<std::filesystem::path>& ZTTurboPreviewController::thumbPaths() const
{
    return m_layout->thumbPaths();
}
double ZTTurboPreviewController::thumbsHeadDisplacementPerFrame() const
{
    return m_layout->thumbsHeadDisplacementPerFrame();
}
ui::ScrollView& ZTTurboPreviewController::focusedScrollView() const { return m_layout->focusedScrollView(); }
ui::PlayerView& ZTTurboPreviewController::focusedPlayerView() const { return m_layout->focusedPlayerView(); }
HorizontalTableView& ZTTurboPreviewController::thumbsTableView() const { return m_layout->thumbsTableView(); }
ui::View& ZTTurboPreviewController::thumbsHeadView() const { return m_layout->thumbsHeadView(); }
ui::Label& ZTTurboPreviewController::counterLabel() const { return m_layout->counterLabel(); }
ui::Button& ZTTurboPreviewController::selectAllButton() const { return m_layout->selectAllButton(); }

// Life cycle --------------------------------------------------------------------------------------------------

void ZTTurboPreviewController::viewDidLoad() { setupFrameAccordingToOrientation(); }

// The screen changed size: shown while the phone is held sideways, or turned by its presentation.
void ZTTurboPreviewController::viewDidLayoutSubviews() { setupFrameAccordingToOrientation(); }

void ZTTurboPreviewController::viewWillAppear(bool)
{
    // A screen shown again after viewWillDisappear gets its player and thumbnails back at the
    // frame it had.
    if (m_mediaReleased)
        restoreMedia();
    // There is only one observer per appearance; viewDidDisappear removes it and clears the
    // pointer.
    if (m_orientationObserver)
        return;
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // The interface turns after the device has: the layout reads the turned interface on the next turn.
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr, [weak](const Notification&) {
            dispatch::mainQueue().async([weak] {
                if (auto controller = weak.lock()) {
                    controller->setupFrameAccordingToOrientation();
                    // The bars are rebuilt after a turn as well as the layout.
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
    // The bars are built after the toolbar is shown and styled.
    setupNavBarAndToolBar();
}

void ZTTurboPreviewController::viewWillDisappear(bool)
{
    // A running long press is stopped, the bars go, and the player and thumbnails are released
    // until the next viewWillAppear.
    m_gestures->stopFastForward();
    m_bars.remove();
    releaseMedia();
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
    // view() is called for its side effect: the views, the layout and the alerts must exist before
    // they are used below.
    view();
    m_positions.load(framesCount, subSessionInfos);
    m_sourceFilePath = moviePath;
    m_thumbsFolderPath = thumbsFolderPath;
    // A recording loaded while released counts as restored, so viewWillAppear does not open it a
    // second time.
    m_mediaReleased = false;
    updatePreviewTransformForCurrentSubSessionOrientation();
    updateTitle();
    updateThumbsHeadPosition();
    // Both arrows start enabled: the previous one refuses at the first frame until a step has reached it.
    m_bars.enableArrows(true, true);

    if (!openPlayer()) {
        zlog::warning("Turbo preview: ", moviePath.string(), " cannot be shown: ", m_playerItem->error().message);
        // A black frame with its counter would look like a recording of nothing: the person is told, and leaves.
        m_alerts->tellUnreadable();
    }
    setupNavBarAndToolBar();

    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // The paths are computed now, and the strip fills on a later turn of the main queue.
    dispatch::mainQueue().async([weak, paths = thumbnailPaths()] {
        auto controller = weak.lock();
        // Left before they came: they come with the screen when it shows again.
        if (controller && !controller->m_mediaReleased)
            controller->m_layout->showThumbnails(paths);
    });
}

std::vector<std::filesystem::path> ZTTurboPreviewController::thumbnailPaths() const
{
    // The eight paths are the folder followed by "/0.jpg" through "/7.jpg". Their existence is not
    // checked; the strip shows empty cells for missing files.
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < TurboPreviewLayout::thumbnailCount; ++i)
        paths.push_back(m_thumbsFolderPath.string() + "/" + std::to_string(i) + ".jpg");
    return paths;
}

bool ZTTurboPreviewController::openPlayer()
{
    // A new item and player are made on every call, and the player goes straight to the focused
    // pane.
    m_playerItem = av::PlayerItem::create(av::Asset::create(m_sourceFilePath));
    m_player = av::Player::create(m_playerItem);
    m_layout->showPlayer(m_player);
    // The answer is the item's status at this moment: true only if it is already ReadyToPlay.
    return m_playerItem->status() == av::PlayerItem::Status::ReadyToPlay;
}

void ZTTurboPreviewController::releaseMedia()
{
    // The player is taken out of the panes before its references are dropped.
    m_layout->showPlayer(nullptr);
    m_player.reset();
    m_playerItem.reset();
    m_layout->releaseThumbnails();
    m_mediaReleased = true;
}

void ZTTurboPreviewController::restoreMedia()
{
    m_mediaReleased = false;
    // With no movie loaded yet there is nothing to restore, only the flag to clear.
    if (m_sourceFilePath.empty())
        return;
    // The new player stands on the movie's first frame: it steps from there to the frame shown.
    openPlayer();
    m_positions.playerRewound();
    // With no frames in the mode there is no frame to step to.
    if (m_positions.framesInMode() > 0)
        moveToFrameIndex(shownFrameNumber() - 1);
    m_layout->showThumbnails(thumbnailPaths());
}

// Layout and bars ---------------------------------------------------------------------------------------------

void ZTTurboPreviewController::setupFrameAccordingToOrientation()
{
    // Nothing is redone unless the layout actually changed. When it did, the head is put back at
    // the position and the panes are turned again, because the layout reset both of them.
    if (!m_layout->layoutForInterfaceOrientation())
        return;
    updateThumbsHeadPosition();
    updatePreviewTransformForCurrentSubSessionOrientation();
}

void ZTTurboPreviewController::setupNavBarAndToolBar()
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // call wraps a member function into a closure that holds the controller weakly and does
    // nothing once the controller is gone.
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
    // The bars are rebuilt with the current mode and mark. With no frames the mark is false, so
    // shownFrameNumber is not asked.
    m_bars.build(*navigation,
                 {.allFrames = m_positions.showsAllFrames(),
                  .frameMarked = m_positions.framesInMode() > 0 && isFrameMarked(shownFrameNumber())},
                 actions);
}

void ZTTurboPreviewController::updatePreviewTransformForCurrentSubSessionOrientation()
{
    m_layout->turnPanes(turboframes::previewRotationForSubSession(m_positions.currentSubSessionInfo()));
}

void ZTTurboPreviewController::updateTitle()
{
    m_layout->showCounter(m_positions.currentFrame(), m_positions.framesInMode());
}

void ZTTurboPreviewController::updateThumbsHeadPosition()
{
    m_layout->placeHead(m_positions.currentFrame(), m_positions.framesInMode());
}

void ZTTurboPreviewController::updateArrowButtons()
{
    // Previous is enabled above position 1 and next below the last position: at 1 of 1 both are
    // off, at 3 of 5 both are on.
    m_bars.enableArrows(m_positions.currentFrame() > 1, m_positions.currentFrame() < m_positions.framesInMode());
    if (ui::Button* select = m_bars.selectButton())
        select->setSelected(m_positions.framesInMode() > 0 && isFrameMarked(shownFrameNumber()));
}

void ZTTurboPreviewController::toggleChrome()
{
    ui::NavigationController* navigation = navigationController();
    // The current state is read from the navigation bar when there is one, otherwise from the
    // strip. The opposite state is then applied to both, so they always end up together.
    const bool hidden = navigation ? !navigation->isNavigationBarHidden() : !m_layout->thumbsTableView().isHidden();
    if (navigation)
        navigation->setNavigationBarHidden(hidden);
    m_layout->setChromeHidden(hidden);
}

// Stepping ----------------------------------------------------------------------------------------------------

void ZTTurboPreviewController::moveToFrameIndex(int64_t frameIndex)
{
    // Without a player (the screen has been left) the position still moves; the player steps to it when it comes.
    if (const int64_t step = m_positions.stepTo(frameIndex); step != 0 && m_playerItem)
        m_playerItem->stepByCount(int(step));
}

void ZTTurboPreviewController::trackSubSession()
{
    // The panes are turned again only when followSubSession answers true.
    if (m_positions.followSubSession())
        updatePreviewTransformForCurrentSubSessionOrientation();
}

bool ZTTurboPreviewController::swipePreviewForLeftSwipeFlag(bool next)
{
    const int64_t n = m_positions.framesInMode();
    const int64_t current = m_positions.currentFrame();
    // A step needs a player item that can step that way and a position inside 1..n. At 5 of 5,
    // next is refused; at 1 of 5, previous is.
    const bool may = m_playerItem
        && (next ? m_playerItem->canStepForward() && current < n : m_playerItem->canStepBackward() && current > 1);
    if (!may) {
        zlog::info(next ? "Reached End." : "Reached Start.");
        return false;
    }
    const int64_t position = next ? current + 1 : current - 1;
    // A position in the mode is turned into a 1-based frame number and then into a 0-based index
    // for the player.
    moveToFrameIndex(m_positions.frameNumberAtPosition(position) - 1);
    // The side pane is given the player before the position and the views move; a fast step then
    // hides it again instead of sliding it in.
    m_layout->prepareSidePane(m_player);
    m_positions.setCurrentFrame(position);
    updateThumbsHeadPosition();
    updateTitle();
    trackSubSession();
    if (!m_shouldFastForward)
        m_layout->slideIn(next);
    else
        m_layout->hideSidePane();
    updateArrowButtons();
    return true;
}

void ZTTurboPreviewController::jumpToPosition(int64_t position)
{
    // Unlike a swipe, a jump sets the position before stepping, and nothing slides.
    m_positions.setCurrentFrame(position);
    moveToFrameIndex(m_positions.frameNumberAtPosition(position) - 1);
    trackSubSession();
    updateThumbsHeadPosition();
    updateTitle();
    updateArrowButtons();
}

void ZTTurboPreviewController::goLeftButtonPressed()
{
    // The arrow buttons step without sliding: the fast flag is raised around the call and cleared
    // after it, so later swipes slide again.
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

// Marks and modes ---------------------------------------------------------------------------------------------

bool ZTTurboPreviewController::isFrameMarked(int64_t frameNumber) const
{
    // While select-all is on, every frame counts as marked.
    return m_layout->selectAllButton().isSelected() || m_positions.isMarked(frameNumber);
}

void ZTTurboPreviewController::setShouldPreviewAllImages(bool all)
{
    m_positions.setShowsAllFrames(all);
    // The toggle's title names the other mode: "Selected" while every frame is shown.
    if (ui::Button* toggle = m_bars.toggleButton())
        toggle->setTitle(localized(all ? "Selected" : "All Images"), ui::ControlState::Normal);
}

void ZTTurboPreviewController::toggleButtonPressed()
{
    // Switching from every frame to the marked ones is refused when nothing is marked.
    if (m_positions.showsAllFrames() && m_positions.markedFrames().empty()) {
        m_alerts->showNoSelectedImages();
        return;
    }
    setShouldPreviewAllImages(!m_positions.showsAllFrames());
    // Both ways the player starts again from the movie's first frame.
    if (m_playerItem)
        m_playerItem->seekToTime(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
    m_positions.playerRewound();
    jumpToPosition(1);
}

void ZTTurboPreviewController::selectUnselect()
{
    // With no frames in the mode there is nothing to mark.
    if (m_positions.framesInMode() == 0)
        return;
    const int64_t number = shownFrameNumber();
    const bool marked = m_positions.isMarked(number);
    // In the every-frame mode the mark is flipped, and so is the bar's select button, and the
    // shown frame stays put.
    if (m_positions.showsAllFrames()) {
        m_positions.toggleMark(number);
        if (ui::Button* select = m_bars.selectButton())
            select->setSelected(!select->isSelected());
        return;
    }
    // Selected-only: the frame shown leaves the marks; the next marked frame (or the previous one at the end)
    // is shown, and with none left the screen goes back to every frame.
    if (!marked)
        return;
    m_positions.toggleMark(number);
    if (m_positions.markedFrames().empty()) {
        setShouldPreviewAllImages(true);
        // The last mark is gone, so every frame is shown again, jumping to the unmarked frame's
        // number capped at the frame count.
        jumpToPosition(std::min(number, m_positions.framesCount()));
        return;
    }
    // With marks {2, 5, 9} and position 3 showing frame 9, unmarking leaves {2, 5}; min(3, 2) = 2
    // then shows frame 5.
    jumpToPosition(std::min<int64_t>(m_positions.currentFrame(), int64_t(m_positions.markedFrames().size())));
}

void ZTTurboPreviewController::selectAllButtonPressed()
{
    ui::Button& selectAll = m_layout->selectAllButton();
    // The bars' select button follows: it is on whenever select-all is on, or when the shown frame
    // is marked.
    selectAll.setSelected(!selectAll.isSelected());
    if (ui::Button* select = m_bars.selectButton())
        select->setSelected(selectAll.isSelected() || isFrameMarked(shownFrameNumber()));
}

// Leaving and saving ------------------------------------------------------------------------------------------

void ZTTurboPreviewController::backButtonPressed()
{
    // A delegate takes over the back action entirely; without one, the navigation controller
    // dismisses the screen.
    if (auto delegate = m_delegate.lock()) {
        delegate->turboPreviewControllerDidPressBackButton();
        return;
    }
    if (ui::NavigationController* navigation = navigationController())
        navigation->dismissViewController(true);
}

// The finish action of the alert is what notifies the delegate and leaves.
void ZTTurboPreviewController::doneButtonPressed() { m_alerts->askFinished(); }

void ZTTurboPreviewController::showSaveWarning()
{
    // A burst of one frame is saved like any other: Done would erase it.
    if (m_positions.framesCount() < 1)
        return;
    m_alerts->askSingleOrAllSelected();
}

TurboBurst ZTTurboPreviewController::burst() const
{
    // The saver gets the movie, its frame count and the sub-session infos for every save.
    return TurboBurst{m_sourceFilePath, m_positions.framesCount(), m_positions.subSessionInfos()};
}

void ZTTurboPreviewController::saveMarkedFrames()
{
    std::vector<int64_t> frames;
    if (m_layout->selectAllButton().isSelected()) {
        // The saver takes 0-based indexes: select-all sends 0 through count - 1, and marks {2, 5}
        // become {1, 4}.
        for (int64_t i = 0; i < m_positions.framesCount(); ++i)
            frames.push_back(i);
    } else {
        for (int64_t number : m_positions.markedFrames())
            frames.push_back(number - 1);
    }
    if (frames.empty()) {
        m_alerts->showNoImagesSelected();
        return;
    }
    // The whole screen, its bars too, takes no touches while the frames are saved: Done or Back would take the
    // recording away from under the save.
    ui::NavigationController* navigation = navigationController();
    // Touches are blocked on the navigation controller's view when there is one, so its bars are
    // covered too; otherwise on this screen's view.
    m_saver->saveFrames(burst(), std::move(frames), navigation ? navigation->viewPointer() : viewPointer());
}

void ZTTurboPreviewController::exportAsVideo()
{
    std::weak_ptr<ZTTurboPreviewController> weak = self();
    // The confirmation shows only if the controller still exists when the save completes, with the
    // alerts object as the alert's delegate.
    TurboMovieExport::saveToPhotoLibrary(m_sourceFilePath, [weak] {
        auto controller = weak.lock();
        if (!controller)
            return;
        auto alert = std::make_shared<ui::AlertView>(localized("Video Export"),
                                                     localized("Video successfully saved in camera roll."),
                                                     controller->m_alerts, localized("Ok"), std::vector<std::string>{});
        alert->show();
    });
}
