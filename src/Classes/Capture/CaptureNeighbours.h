#pragma once
#include <functional>
#include <memory>
#include <string>

class AppContextHelper;
class CaptureApplication;
class CapturePresenter;
class CaptureVisibility;
class LibraryScreen;
class ReviewScreen;
class SettingsScreen;
class TurboCapture;

namespace ui {
class ViewController;
}

// What a screen the capture screen opens may reach back to, none of it retained: the capture screen's
// visibility, the capture screen as a presenter (its review screen), and the application.
struct CaptureScreenLinks {
    std::weak_ptr<CaptureVisibility> visibility;
    std::weak_ptr<CapturePresenter> presenter;
    std::weak_ptr<CaptureApplication> application;
};

// The screens and services the capture screen opens or hands over to, each built with its own subsystem, and
// the application it runs in (not retained). A missing one leaves its path to a log line: the screen is not
// opened, the Turbo side counts as off, the application's calls answer as without one.
struct CaptureNeighbours {
    // Each screen is made once, on first use, from the interface named.
    std::function<std::shared_ptr<ReviewScreen>(const std::string& nibName)> makeReviewScreen;
    std::function<std::shared_ptr<LibraryScreen>(const std::string& nibName, const CaptureScreenLinks& links)>
        makeLibraryScreen;
    std::function<std::shared_ptr<SettingsScreen>(const std::string& nibName)> makeSettingsScreen;
    std::function<std::shared_ptr<ui::ViewController>(const std::string& nibName, const CaptureScreenLinks& links)>
        makeMoreScreen;
    std::shared_ptr<TurboCapture> turbo;
    std::shared_ptr<AppContextHelper> appContext;
    std::weak_ptr<CaptureApplication> application;
};
