#pragma once
#include <functional>
#include <memory>
#include <vector>

class PhotoManager;
class RecommendationMail;
class ReviewGrid;
class ReviewPreview;
class ReviewShareSide;

namespace ui {
class AlertView;
class View;
class ViewController;
}

// The review screen around the application leaving the foreground: the photo library's permission probe (the
// system's question sends the application to the background), the answers of alerts whose senders take the
// person elsewhere (the recommendation mail, the end of an export, the video-sharing application), and the
// clean-up when the application resigns while the screen idles on its photos. Main thread.
class ReviewBackground : public std::enable_shared_from_this<ReviewBackground> {
public:
    static constexpr int permissionAlertTag = 1;
    static constexpr int recommendationMailAlertTag = 2;
    static constexpr int exportEndedAlertTag = 8;
    static constexpr int videoSharingAlertTag = 9999;
    // Touching the photo library makes the system ask for access; the probe counts as running for a while.
    static constexpr double permissionProbeSeconds = 2.0;

    // What this needs of the review screen besides its parts.
    struct Host {
        std::function<ReviewShareSide*()> shareSide;
        std::function<bool()> isVisible;
        // The screen's alerts that are open (none when not made).
        std::function<std::vector<ui::AlertView*>()> alerts;
        std::function<void()> removePopup;
        std::function<ui::View*()> popupView;
    };

    ReviewBackground(ui::ViewController& screen, Host host, const ReviewGrid& grid, const ReviewPreview& preview,
                     const PhotoManager& store);
    ~ReviewBackground();

    // The screen is set up anew: no probe counts as running.
    void reset() { m_photoPermission = false; }
    // Answers whether the tag was one of the senders'.
    bool alertWithTagClicked(int tag, int buttonIndex);
    void dummyAccessPhotoLibrary();
    void askedPermission() { m_photoPermission = false; }
    bool photoPermission() const { return m_photoPermission; }
    // While the screen idles on its photos its alerts, popups and an export in progress are closed.
    void willResignActive();

private:
    ui::ViewController& m_screen;
    Host m_host;
    const ReviewGrid& m_grid;
    const ReviewPreview& m_preview;
    const PhotoManager& m_store;
    std::shared_ptr<RecommendationMail> m_recommendationMail;
    bool m_photoPermission = false;
};
