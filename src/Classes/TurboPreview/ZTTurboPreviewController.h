#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/HorizontalTableView.h"
#include "src/Classes/TurboPreview/TurboFramePositions.h"
#include "src/Classes/TurboPreview/TurboMovieExport.h"
#include "src/Classes/TurboPreview/TurboPreviewBars.h"
#include "src/Classes/TurboPreview/TurboPreviewScreen.h"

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
namespace ui {
class Button;
class Label;
class PlayerView;
}
struct TurboBurst;
class TurboFrameSaver;
class TurboPreviewAlerts;
class TurboPreviewGestures;
class TurboPreviewLayout;

// The Turbo preview: a recorded burst stepped frame by frame on a paused player, shown in two zoomable panes
// that slide like pages, with a strip of eight thumbnails and a head that marks the position, marks on frames,
// a mode that shows only the marked frames, and saving of frames to the photo library. Positions
// (`currentFrame`) and frame numbers are 1-based; movie frames are 0-based. This class steps the player and
// keeps the bars; its parts own the positions and marks, the views and their layout, the gestures and the
// alerts. Main thread.
class ZTTurboPreviewController : public ui::ViewController, public TurboPreviewScreen {
public:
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
    void viewDidLayoutSubviews() override;

    // What the bars do.
    void backButtonPressed();
    void doneButtonPressed();
    void goLeftButtonPressed();
    void goRightButtonPressed();
    void toggleButtonPressed();
    void selectUnselect();
    void selectAllButtonPressed();
    void showSaveWarning();
    // Shows the next (true) or previous frame of the current mode; false when there is none.
    bool swipePreviewForLeftSwipeFlag(bool next);

    int64_t framesCount() const { return m_positions.framesCount(); }
    int64_t currentFrame() const { return m_positions.currentFrame(); }
    // The frame number shown: the position, or the marked frame at the position in selected-only mode.
    int64_t shownFrameNumber() const { return m_positions.shownFrameNumber(); }
    int64_t lastJumpFrameIndex() const { return m_positions.lastJumpFrameIndex(); }
    bool shouldPreviewAllImages() const { return m_positions.showsAllFrames(); }
    const std::vector<int64_t>& selectedFrameIndexes() const { return m_positions.markedFrames(); }
    const std::optional<ZTSubSessionInfo>& currentSubSessionInfo() const { return m_positions.currentSubSessionInfo(); }
    const std::vector<std::filesystem::path>& thumbPaths() const;
    double thumbsHeadDisplacementPerFrame() const;

    ui::ScrollView& focusedScrollView() const;
    ui::PlayerView& focusedPlayerView() const;
    HorizontalTableView& thumbsTableView() const;
    ui::View& thumbsHeadView() const;
    ui::Label& counterLabel() const;
    ui::Button& selectAllButton() const;
    const TurboPreviewBars& bars() const { return m_bars; }
    av::PlayerItem* playerItem() const { return m_playerItem.get(); }
    TurboFrameSaver& saver() const { return *m_saver; }

    // The burst movie as a whole into the photo library; a success says so in an alert.
    void exportAsVideo();
    // How the movie's first video track was recorded, and the image orientation code it gives (turboframes).
    static int getVideoOrientationFromAsset(av::Asset& asset)
    {
        return TurboMovieExport::getVideoOrientationFromAsset(asset);
    }
    static int imageOrientationForVideoAsset(av::Asset& asset)
    {
        return TurboMovieExport::imageOrientationForVideoAsset(asset);
    }
    // The rectangle `rect` of the upright picture over `range`, as a movie of the rectangle's size (the frames
    // turned upright by the movie's orientation), exported to `outputURL` through `existing` or a new
    // highest-quality export session, which is returned. A file at the output URL is replaced. The completion
    // follows on the main queue with (true, no error, the URL), (false, the error, none) or, cancelled, (false,
    // none, none). Without an output URL nothing is exported and the completion is not called.
    using CropCompletion = TurboMovieExport::CropCompletion;
    static std::shared_ptr<av::AssetExportSession>
    applyCropToVideoWithAsset(const std::shared_ptr<av::Asset>& asset, const Rect& rect, const MediaTimeRange& range,
                              const std::filesystem::path& outputURL, std::shared_ptr<av::AssetExportSession> existing,
                              CropCompletion completion)
    {
        return TurboMovieExport::applyCropToVideoWithAsset(asset, rect, range, outputURL, std::move(existing),
                                                           std::move(completion));
    }

private:
    ZTTurboPreviewController();
    std::shared_ptr<ZTTurboPreviewController> self();
    void makeGestures();
    void setupFrameAccordingToOrientation();
    void setupNavBarAndToolBar();
    void updatePreviewTransformForCurrentSubSessionOrientation();
    void updateTitle();
    void updateThumbsHeadPosition();
    bool isFrameMarked(int64_t frameNumber) const;
    // Moves the player to 0-based movie frame `frameIndex` from where it stands, in one step.
    void moveToFrameIndex(int64_t frameIndex);
    // Shows `position` of the current mode at once, without a slide.
    void jumpToPosition(int64_t position);
    void trackSubSession();
    void updateArrowButtons();
    void setShouldPreviewAllImages(bool all);
    // Hides the bars, the strip, the head and the counter when shown, and shows them when hidden.
    void toggleChrome();
    void saveMarkedFrames();
    TurboBurst burst() const;
    // A player on the burst movie in the focused pane; false when the movie cannot be shown.
    bool openPlayer();
    // Off screen the preview holds neither the movie's player nor the thumbnails; back on screen it opens them
    // again where it stood.
    void releaseMedia();
    void restoreMedia();
    std::vector<std::filesystem::path> thumbnailPaths() const;

    std::weak_ptr<ZTTurboPreviewControllerDelegate> m_delegate;
    TurboFramePositions m_positions;
    std::shared_ptr<TurboPreviewLayout> m_layout;
    std::shared_ptr<TurboPreviewGestures> m_gestures;
    std::shared_ptr<TurboPreviewAlerts> m_alerts;
    TurboPreviewBars m_bars;
    std::shared_ptr<av::Player> m_player;
    std::shared_ptr<av::PlayerItem> m_playerItem;
    std::filesystem::path m_sourceFilePath;
    std::filesystem::path m_thumbsFolderPath;
    bool m_mediaReleased = false;       // by leaving the screen, until it shows again
    bool m_shouldFastForward = false;   // steps of a long press, a drag, a strip tap or the arrows do not slide
    std::optional<NotificationCenter::Token> m_orientationObserver;
    std::shared_ptr<TurboFrameSaver> m_saver;
};
