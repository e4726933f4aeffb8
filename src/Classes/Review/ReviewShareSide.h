#pragma once
#include <memory>

class ReviewImages;

// The share side of the review screen (share sheet, export as video, mail and the sharing services), built apart
// and plugged in. The review screen hands it the batch it just built (ReviewImages::operatingItems()); the share
// sheet's "Save to Camera Roll" comes back through ReviewImages::saveImagesToCameraRoll().
class ReviewShareSide {
public:
    virtual ~ReviewShareSide() = default;
    // The screen it is plugged into (not retained).
    virtual void attach(ReviewImages& /*screen*/) {}
    // The Share button, and a save asked for from the photo browser.
    virtual void animateToShowExportView(ReviewImages& screen) = 0;
    virtual void dismissExportView() = 0;
    // The screen's Back: the export menu's Facebook entry takes touches again.
    virtual void backClicked() {}
    // After a rotation.
    virtual void adjustCoordinates() {}
    // The export's options panel fitted to the screen as it now stands: sent on every layout of the screen.
    virtual void rotateVideoPopup() {}
    // One of its jobs runs (a movie export, an upload, a mail being made), holding the screen's popup.
    virtual bool jobRunning() const { return false; }
    // The screen's own save to the photo library ended: work that waited for the screen may start.
    virtual void saveEnded() {}
    // The movie options panel is up: the bars take no touches.
    virtual bool optionsPanelVisible() const { return false; }
    // The progress popup's Cancel: stops an export as video.
    virtual void dismissExportPopup() {}
    // The last export as video: its end (the screen restores itself), its movie played, the export stopped
    // with its popup, and whether its movie is playing.
    virtual void exportFinished() {}
    virtual void playExportedVideo() {}
    virtual void cancelExport() {}
    virtual bool playingExportedVideo() const { return false; }
    // A movie of the middle fifty photos of the selection (all of them when fewer) for the video-sharing
    // application.
    virtual void exportMiddleForVideoSharingApp() {}
};
