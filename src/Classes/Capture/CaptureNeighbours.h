#pragma once
#include <functional>
#include <memory>
#include <string>

class AppContextHelper;
class LibraryScreen;
class ReviewScreen;
class SettingsScreen;
class TurboCapture;

namespace ui {
class ViewController;
}

// The screens and services the capture screen opens or hands over to, each built with its own subsystem. A
// missing one leaves its path to a log line: the screen is not opened, the Turbo side counts as off.
struct CaptureNeighbours {
    // Each screen is made once, on first use, from the interface named.
    std::function<std::shared_ptr<ReviewScreen>(const std::string& nibName)> makeReviewScreen;
    std::function<std::shared_ptr<LibraryScreen>(const std::string& nibName)> makeLibraryScreen;
    std::function<std::shared_ptr<SettingsScreen>(const std::string& nibName)> makeSettingsScreen;
    std::function<std::shared_ptr<ui::ViewController>(const std::string& nibName)> makeMoreScreen;
    std::function<std::shared_ptr<ui::ViewController>(const std::string& nibName)> makeHelpScreen;
    std::shared_ptr<TurboCapture> turbo;
    std::shared_ptr<AppContextHelper> appContext;
};
