#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/HorizontalTableView.h"
#include "src/Classes/TurboPreview/TurboPreviewBars.h"
#include "src/Classes/TurboPreviewScreen.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace av {
class Asset;
class AssetExportSession;
class Player;
class PlayerItem;
}
namespace dispatch {
class Timer;
}
namespace ui {
class Button;
class Label;
class PlayerView;
}
class TurboFrameSaver;

// The Turbo preview: a recorded burst stepped frame by frame on a paused player, shown in two zoomable panes
// that slide like pages, with a strip of eight thumbnails and a head that marks the position, marks on frames,
// a mode that shows only the marked frames, and saving of frames to the photo library. Positions
// (`currentFrame`) and frame numbers are 1-based; movie frames are 0-based. Main thread.
class ZTTurboPreviewController : public ui::ViewController,
                                 public TurboPreviewScreen,
                                 public ui::ScrollViewDelegate,
                                 public ui::GestureRecognizerDelegate,
                                 public HorizontalTableViewDelegate,
                                 public ui::AlertViewDelegate {
public:
    static constexpr int tagDoneAlert = 777;
    static constexpr int tagSaveAlert = 888;

    static std::shared_ptr<ZTTurboPreviewController> create();
    ~ZTTurboPreviewController() override;

    // TurboPreviewScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void setDelegate(std::weak_ptr<ZTTurboPreviewControllerDelegate> delegate) override
    {
        m_delegate = std::move(delegate);
    }
    void loadPreviewForFileAtPath(const std::filesystem::path& moviePath, const std::filesystem::path& thumbsFolderPath,
                                  const std::vector<ZTSubSessionInfo>& subSessionInfos, int64_t framesCount) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // What the bars and gestures do.
    void backButtonPressed();
    void doneButtonPressed();
    void goLeftButtonPressed();
    void goRightButtonPressed();
    void toggleButtonPressed();
    void selectUnselect();
    void selectAllButtonPressed();
    void showSaveWarning();
    void handleSwipeLeft();
    void handleSwipeRight();
    void handleSingleTap(ui::GestureRecognizer& recognizer);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void longPress(ui::GestureRecognizer& recognizer);
    void handlePan(ui::GestureRecognizer& recognizer);
    // Shows the next (true) or previous frame of the current mode; false when there is none.
    bool swipePreviewForLeftSwipeFlag(bool next);

    int64_t framesCount() const { return m_framesCount; }
    int64_t currentFrame() const { return m_currentFrame; }
    // The frame number shown: the position, or the marked frame at the position in selected-only mode.
    int64_t shownFrameNumber() const;
    int64_t lastJumpFrameIndex() const { return m_lastJumpFrameIndex; }
    bool shouldPreviewAllImages() const { return m_shouldPreviewAllImages; }
    const std::vector<int64_t>& selectedFrameIndexes() const { return m_selectedFrameIndexes; }
    const std::optional<ZTSubSessionInfo>& currentSubSessionInfo() const { return m_currentSubSessionInfo; }
    const std::vector<std::filesystem::path>& thumbPaths() const { return m_thumbPaths; }
    double thumbsHeadDisplacementPerFrame() const { return m_thumbsHeadDisplacementPerFrame; }

    ui::ScrollView& focusedScrollView() const;
    ui::PlayerView& focusedPlayerView() const;
    HorizontalTableView& thumbsTableView() const { return *m_thumbsTableView; }
    ui::View& thumbsHeadView() const { return *m_thumbsHeadView; }
    ui::Label& counterLabel() const { return *m_counterLabel; }
    ui::Button& selectAllButton() const { return *m_selectAllButton; }
    const TurboPreviewBars& bars() const { return m_bars; }
    av::PlayerItem* playerItem() const { return m_playerItem.get(); }
    TurboFrameSaver& saver() const { return *m_saver; }

    // Delegates of the panes, the gestures, the strip and the alerts.
    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    unsigned numberOfColumnsForTableView(HorizontalTableView&) override;
    float columnWidthForTableView(HorizontalTableView&) override;
    std::shared_ptr<ui::View> tableViewViewForIndex(HorizontalTableView& table, unsigned index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // The burst movie as a whole into the photo library; a success says so in an alert.
    void exportAsVideo();
    // How the movie's first video track was recorded, and the image orientation code it gives (turboframes).
    static int getVideoOrientationFromAsset(av::Asset& asset);
    static int imageOrientationForVideoAsset(av::Asset& asset);
    // The rectangle `rect` of the upright picture over `range`, as a movie of the rectangle's size (the frames
    // turned upright by the movie's orientation), exported to `outputURL` through `existing` or a new
    // highest-quality export session, which is returned. A file at the output URL is replaced. The completion
    // follows on the main queue with (true, no error, the URL), (false, the error, none) or, cancelled, (false,
    // none, none). Without an output URL nothing is exported and the completion is not called.
    using CropCompletion = std::function<void(bool, const std::optional<Error>&, const std::filesystem::path&)>;
    static std::shared_ptr<av::AssetExportSession>
    applyCropToVideoWithAsset(const std::shared_ptr<av::Asset>& asset, const Rect& rect, const MediaTimeRange& range,
                              const std::filesystem::path& outputURL, std::shared_ptr<av::AssetExportSession> existing,
                              CropCompletion completion);

private:
    ZTTurboPreviewController();
    std::shared_ptr<ZTTurboPreviewController> self();
    void addGestureRecognizers();
    void setupFrameAccordingToOrientation();
    void setupNavBarAndToolBar();
    void updatePreviewTransformForCurrentSubSessionOrientation();
    void updateTitle();
    void updateThumbsHeadPosition();
    void animateContainerViewsForLeftwardsFlag(bool next);
    // The number of frames in the current mode.
    int64_t framesInMode() const;
    // The frame number at a 1-based position of the current mode.
    int64_t frameNumberAtPosition(int64_t position) const;
    bool isFrameMarked(int64_t frameNumber) const;
    // Moves the player to 0-based movie frame `frameIndex` from where it stands, in one step.
    void moveToFrameIndex(int64_t frameIndex);
    // Shows `position` of the current mode at once, without a slide.
    void jumpToPosition(int64_t position);
    void trackSubSession();
    void updateArrowButtons();
    void setShouldPreviewAllImages(bool all);
    void stopFastForward();

    std::weak_ptr<ZTTurboPreviewControllerDelegate> m_delegate;
    std::shared_ptr<HorizontalTableView> m_thumbsTableView;
    std::optional<ZTSubSessionInfo> m_currentSubSessionInfo;
    std::shared_ptr<ui::ScrollView> m_firstViewHoldingScrollView, m_secondViewHoldingScrollView;
    ui::ScrollView* m_sideScrollView = nullptr;   // the pane off screen that slides in next
    std::shared_ptr<ui::PlayerView> m_firstLayerHoldingView, m_secondLayerHoldingView;
    std::shared_ptr<ui::View> m_thumbsHeadView;
    std::shared_ptr<ui::Label> m_counterLabel;
    std::shared_ptr<ui::Button> m_selectAllButton;
    TurboPreviewBars m_bars;
    std::shared_ptr<av::Player> m_player;
    std::shared_ptr<av::PlayerItem> m_playerItem;
    std::filesystem::path m_sourceFilePath;
    std::shared_ptr<dispatch::Timer> m_forwardTimer;
    std::vector<std::filesystem::path> m_thumbPaths;
    std::vector<ZTSubSessionInfo> m_subSessionInfos;
    std::vector<int64_t> m_selectedFrameIndexes;   // marked frame numbers, ascending
    int64_t m_framesCount = 0;
    int64_t m_currentFrame = 1;
    int64_t m_lastJumpFrameIndex = 0;
    double m_thumbsHeadDisplacementPerFrame = 0;
    std::shared_ptr<ui::GestureRecognizer> m_swipeRightGesture, m_swipeLeftGesture, m_panGesture, m_singleTap,
        m_doubleTap, m_longPress;
    int64_t m_currentOrientation = 0;   // 0 none yet, 1 portrait, 4 landscape
    Point m_lastPanPoint;
    bool m_shouldFastForward = false;
    bool m_shouldPreviewAllImages = true;
    std::optional<NotificationCenter::Token> m_orientationObserver;
    std::shared_ptr<TurboFrameSaver> m_saver;
};
