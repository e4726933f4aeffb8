#pragma once
#include <functional>
#include <memory>
#include <string>

#include "src/Classes/Capture/CaptureNeighbours.h"

namespace ui {
class NavigationController;
}

// Opens the screens the capture screen leads to (review, Library, Settings, More), each made once on first use
// from its neighbour, and the Turbo preview in Turbo mode. A missing neighbour leaves a log line. Main thread.
class CaptureNavigator : public std::enable_shared_from_this<CaptureNavigator> {
public:
    // What opening a screen needs of the capture screen.
    struct Host {
        // Marks the capture screen covered and presents `screen` over it, animated.
        std::function<void(std::shared_ptr<ui::ViewController> screen)> present;
        std::function<void()> showActivityIndicator;
        std::function<void()> hideActivityIndicator;
        // Gives the preview holder its touches back, as the library button's touch ends.
        std::function<void()> releaseHolder;
        std::function<bool()> runActive;
        // The review or Library is opening: the torch goes off for it.
        std::function<void()> leaveForReview;
        // The Settings or More screen is opening: a run pauses and the torch goes off.
        std::function<void()> pauseForSettings;
        // The More screen, a sheet that leaves this screen appeared under it, has gone: a paused run goes on.
        std::function<void()> moreClosed;
        // Another screen opens over the help overlay: it goes.
        std::function<void()> closeHelp;
        std::function<std::string()> machine;
        std::function<bool()> launchIn48MP;
        // Handed to the screens made here that reach back.
        CaptureScreenLinks links;
    };
    CaptureNavigator(CaptureNeighbours neighbours, Host host);

    // The review screen, made on first use; `made` without making one.
    std::shared_ptr<ReviewScreen> review();
    const std::shared_ptr<ReviewScreen>& made() const { return m_review; }
    std::shared_ptr<LibraryScreen> library();

    // The library button: the Library or the review a moment later, unless a run is active.
    void reviewPhotos();
    // The library button's screen is on its way up: the camera shows it no longer.
    bool isOpening() const { return m_opening; }
    void openReview();
    void openLibrary();
    void openSettings();
    void openMore();
    // A 48 MP launch has been asked for: Settings, where it shows, stores and shows 48 MP as it does when it opens
    // during one.
    void launchIn48MPAsked();

    // Whether `presented`, the screen over the capture screen, is the review or the Library (with whatever they
    // pushed), or Settings.
    bool showsPhotos(const ui::ViewController& presented) const;
    bool showsSettings(const ui::ViewController& presented) const;

private:
    bool offers48MP() const;
    // RAW at 48 MP in the settings, on a device that offers it; answers whether it stored them.
    bool store48MPSettings();
    // Full screen in a navigation controller with a translucent bar, styled further by `style`.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen, bool pushAnimated,
                             const std::function<void(ui::NavigationController&)>& style);

    CaptureNeighbours m_neighbours;
    Host m_host;
    std::shared_ptr<ReviewScreen> m_review;
    std::shared_ptr<LibraryScreen> m_library;
    std::shared_ptr<SettingsScreen> m_settings;
    std::shared_ptr<ui::ViewController> m_more;
    bool m_opening = false;
};
