#include "tools/zentrix/ZentrixLauncher.h"

#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/HomeLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Turbo/TurboHandOff.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Export/ExportShareSide.h"
#include "src/Classes/Library/LibraryViewController.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"
#include "src/Classes/MakerServer/MakerServerRequests.h"
#include "src/Classes/MoreView/MoreView.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/SettingsView/SettingsView.h"
#include "src/Classes/SignIns/FlickrSignIn.h"
#include "src/Classes/SignIns/SignIns.h"
#include "src/Classes/SignIns/SocialNetworkSignIn.h"
#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"
#include "src/ZTAppContextHelper.h"
#include "src/qxapps/qxapps.h"
#include "tools/zentrix/ScreenHosts.h"
#include "tools/zentrix/ScreenReport.h"
#include "tools/zentrix/ScriptWaits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>

namespace launcher {

namespace {

constexpr int largeBlockBytes = 1 << 20;

}

std::string usage()
{
    return "usage: zentrix [--device <machine identifier>] [--home <folder>] [--script <file>|-]\n"
           "               [--flickr <https base of a Flickr stand-in>] [--trust <PEM certificate authorities>]\n";
}

Result<LaunchOptions> parseArguments(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option != "--device" && option != "--home" && option != "--script" && option != "--flickr"
            && option != "--trust")
            return makeError("unknown option \"" + option + "\"");
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return makeError(option + " needs a value");
        const std::string& value = arguments[++i];
        if (option == "--device")
            options.device = value;
        else if (option == "--home")
            options.home = value;
        else if (option == "--flickr")
            options.flickrServer = value;
        else if (option == "--trust")
            options.trust = value;
        else
            options.script = value;
    }
    return options;
}

Result<void> prepareProcess(const LaunchOptions& options)
{
    const ui::DeviceModel* model = &ui::DeviceModel::defaultModel();
    std::optional<ui::DeviceModel> chosen;
    if (!options.device.empty()) {
        chosen = ui::DeviceModel::find(options.device);
        if (!chosen)
            return makeError("unknown device \"" + options.device + "\"");
        model = &*chosen;
    }
    // The capture system and the shell read the machine identifier from the environment.
    setenv("ZENTRIX_MACHINE", model->machineIdentifier.c_str(), 1);
    // Memory given back as a phone's allocator gives it: a block of a megabyte or more goes back to the system once
    // freed. The C library's own threshold rises with each such block freed, after which the files and pictures of
    // a share, read and decoded on the worker threads, stay in its heaps long after they went: some 300 MB more at
    // the top of a share of eight photos.
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    ui::DeviceModel::apply(*model);

    if (options.home) {
        std::error_code error;
        std::filesystem::create_directories(*options.home, error);
        if (error)
            return makeError("cannot make the home " + options.home->string() + ": " + error.message());
        paths::setHome(std::filesystem::absolute(*options.home));
    }

    if (options.trust)
        net::HttpClient::shared().setCertificateAuthorityFile(options.trust->string());

    dispatch::RunLoop& loop = dispatch::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useRealClock();
    return {};
}

namespace {

// The Turbo preview made last, for the scripts' waits.
std::weak_ptr<ZTTurboPreviewController>& lastTurboPreview()
{
    static std::weak_ptr<ZTTurboPreviewController> preview;
    return preview;
}

// The Turbo recorder of the capture screen made last, for the scripts' waits. Each application's capture screen has
// its own, made over its home's files and gone with it: a recorder kept for the process would go on writing into
// the home it was first made in, with the count, the generation and the queue of an application that has ended.
std::weak_ptr<ZTCaptureManager>& lastTurboRecorder()
{
    static std::weak_ptr<ZTCaptureManager> recorder;
    return recorder;
}

}

std::shared_ptr<ZentrixAppDelegate> makeApplicationDelegate(std::shared_ptr<SocialNetwork> socialNetwork,
                                                            const LaunchOptions& options)
{
    ZentrixAppDelegate::Neighbours neighbours;
    auto lockScreenBridge = std::make_shared<ZTAppContextHelper>();
    neighbours.lockScreenImporter = lockScreenBridge->imports();
    auto social = std::make_shared<SocialNetworkSignIn>(std::move(socialNetwork));
    FlickrSignIn::Settings flickrSettings = FlickrSignIn::settingsFromAppInfo();
    if (const auto& base = options.flickrServer)
        flickrSettings.endpoints = {*base + "/services/rest", *base + "/services/oauth/request_token",
                                    *base + "/services/oauth/authorize", *base + "/services/oauth/access_token",
                                    *base + "/services/upload/"};
    auto flickr =
        FlickrSignIn::create(std::move(flickrSettings), SecretStore::standard(), UserDefaults::standardUserDefaults());
    neighbours.makeCaptureScreen =
        [lockScreenBridge, social,
         flickr](const std::string& nibName,
                 const std::weak_ptr<ZentrixAppDelegate>& application) -> std::shared_ptr<CaptureScreen> {
        CaptureNeighbours capture;
        capture.application = application;
        capture.appContext = lockScreenBridge;
        auto turboRecorder = ZTCaptureManager::create();
        lastTurboRecorder() = turboRecorder;
        capture.turbo = std::make_shared<TurboHandOff>(turboRecorder, [] {
            auto preview = ZTTurboPreviewController::create();
            lastTurboPreview() = preview;
            return preview;
        });
        capture.makeSettingsScreen = [application](const std::string& settingsNib) -> std::shared_ptr<SettingsScreen> {
            return SettingsView::create(settingsNib, screenhosts::settings(application));
        };
        capture.makeMoreScreen = [](const std::string& moreNib,
                                    const CaptureScreenLinks& links) -> std::shared_ptr<ui::ViewController> {
            return std::make_shared<MoreView>(moreNib, MoreView::hostFor(links));
        };
        capture.makeReviewScreen = [social, flickr,
                                    application](const std::string& reviewNib) -> std::shared_ptr<ReviewScreen> {
            auto review =
                std::make_shared<ReviewImages>(reviewNib, screenhosts::review(application),
                                               std::make_shared<CatalogueReviewFilters>(), PhotoManager::instance());
            review->setShareSide(std::make_shared<ExportShareSide>(social, flickr, application));
            return review;
        };
        capture.makeLibraryScreen = [](const std::string& libraryNib,
                                       const CaptureScreenLinks& links) -> std::shared_ptr<LibraryScreen> {
            return std::make_shared<LibraryViewController>(libraryNib, LibraryViewController::hostFor(links),
                                                           PhotoManager::instance());
        };
        return ZentrixViewController::create(nibName, std::move(capture));
    };

    PushNotifications::Host pushHost;
    pushHost.setGotPush = [](bool got) {
        if (ZentrixAppDelegate* shell = ZentrixAppDelegate::current())
            shell->setGotPush(got);
    };
    pushHost.presenter = []() -> std::shared_ptr<ui::ViewController> {
        ZentrixAppDelegate* shell = ZentrixAppDelegate::current();
        return shell && shell->viewController() ? shell->viewController()->viewController() : nullptr;
    };
    const MakerServer server = MakerServer::fromAppInfo();
    neighbours.serverRequests =
        std::make_shared<MakerServerRequests>(std::make_shared<PushNotifications>(server, std::move(pushHost)),
                                              std::make_shared<PromotionEntries>(server, paths::documents()));
    neighbours.otherApps = qxapps::sharedqxapps();
    neighbours.signIns = std::make_shared<SignIns>(social, flickr);
    auto delegate = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
    return delegate;
}

namespace {

ZentrixViewController* captureScreen()
{
    ZentrixAppDelegate* delegate = ZentrixAppDelegate::current();
    return delegate ? dynamic_cast<ZentrixViewController*>(delegate->viewController().get()) : nullptr;
}

}

namespace {

// The Turbo recording as the recorder counts it, as its movie and sub-sessions hold it, and the pace of its last
// sub-session: the frames written of those the camera made at its rate.
struct TurboRecording {
    bool whole = false;
    std::string description;
};

TurboRecording turboRecording()
{
    auto recorder = lastTurboRecorder().lock();
    if (!recorder)
        return {};
    const int64_t counted = recorder->framesCount();
    if (counted <= 0)
        return {};
    const bool finished = !recorder->isRecording() && !recorder->isFinishingRecording();
    const Result<int64_t> inMovie = av::countVideoFrames(recorder->filePath());
    const std::string movieFrames = inMovie ? std::to_string(*inMovie) : inMovie.error().message;
    const std::vector<ZTSubSessionInfo> subSessions = recorder->getSubSessionsInfos();
    const int64_t inSubSessions =
        subSessions.empty() ? 0 : int64_t(subSessions.back().location + subSessions.back().length);
    const int64_t kept = ZTCaptureManager::lastRecordingFramesCount();
    const TurboDroppedFrames dropped = recorder->droppedFrames();
    const int64_t written = subSessions.empty() ? counted : int64_t(subSessions.back().length);
    // At the rate the camera records at now: a lens stepped to during the sub-session may give another.
    const ZTCaptureManager::Pace atRate = recorder->paceAtCurrentRate();
    const int64_t fps = atRate.fps;
    const double pace = atRate.written + atRate.dropped > 0
        ? double(atRate.written) * double(fps) / double(atRate.written + atRate.dropped)
        : 0;
    char line[600];
    std::snprintf(line, sizeof line,
                  "Turbo recording: %lld frames counted, %s in its movie, %lld in its sub-sessions, %lld kept for the "
                  "next start; last sub-session %lld written, %lld dropped (%s): %.1f a second of the camera's %lld",
                  static_cast<long long>(counted), movieFrames.c_str(), static_cast<long long>(inSubSessions),
                  static_cast<long long>(kept), static_cast<long long>(written),
                  static_cast<long long>(dropped.total()), dropped.description().c_str(), pace,
                  static_cast<long long>(fps));
    return {finished && inMovie && *inMovie == counted && inSubSessions == counted && kept == counted, line};
}

}

ScriptWaits applicationWaits()
{
    return ScriptWaits{
        .cameraRunning =
            [] {
                // Running means a person can shoot with it: its frames on the screen and a finger reaching it and
                // its shutter, not a screen that covered it still on its way out, nor a camera switch still under
                // way (it holds the shot, and its blur the shutter, until the other camera runs) or asked for and
                // still to come.
                ZentrixViewController* screen = captureScreen();
                return screen && screen->isShowingCameraFrames() && ui::EventInjector::reaches(screen->view())
                    && !screen->cameraSwitch().switchingCam() && !screen->cameraSwitch().switchingCamFlag()
                    && !screen->outsideRequests().cameraAsked()
                    && ui::EventInjector::reaches(*screen->controls().captureButton());
            },
        .runEnded =
            [] {
                // A run asked for that the camera, shown, starts as it runs has not ended: it has not begun.
                ZentrixViewController* screen = captureScreen();
                return !screen
                    || (screen->shootingHasEnded()
                        && !(screen->outsideRequests().runAsked() && screen->showsTheCamera()));
            },
        .storedPhotos = [] { return int64_t(PhotoManager::instance().allPhotos().size()); },
        .livePhotos =
            [] {
                const auto photos = PhotoManager::instance().allPhotos();
                return int64_t(std::count_if(photos.begin(), photos.end(), [](const auto& photo) {
                    std::error_code error;
                    return std::filesystem::exists(photo->livePhotoPath(), error);
                }));
            },
        .libraryPhotos = [] { return int64_t(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size()); },
        .turboFrames =
            [] {
                auto recorder = lastTurboRecorder().lock();
                return recorder ? recorder->framesCount() : int64_t(0);
            },
        .turboPreview =
            [] {
                auto preview = lastTurboPreview().lock();
                return preview && preview->isAppeared() && preview->framesCount() > 0 && !preview->thumbPaths().empty();
            },
        .turboRecorded = [] { return turboRecording().whole; },
        .turboRecording = [] { return turboRecording().description; },
        .viewShown =
            [](const std::string& identifier) {
                // Shown means a finger can reach it: not under a screen still on its way out.
                ui::View* view = ui::EventInjector::findView(identifier);
                return view && ui::EventInjector::reaches(*view);
            },
        .thumbnailsShown =
            [](const std::string& identifier) {
                auto* grid = dynamic_cast<UIFullScreenPickerView*>(ui::EventInjector::findView(identifier));
                return grid && grid->visibleCellsAllLoaded();
            },
        .screenNow = [] { return screenreport::alertLines() + screenreport::controlLines(); },
    };
}

namespace {
// Kept of the allowance for the process's own exit once everything has ended (and, within it, the moment before
// the allowance at which the driver's watchdog ends a quit that hangs: quitwatchdog::allowanceSeconds).
constexpr double exitSeconds = 2.5;
}

bool endApplication(ui::Application& application)
{
    // The home stays this process's until the writes the application started have ended, after its delegate.
    const std::shared_ptr<HomeLock> home = HomeLock::heldOn(paths::home());
    application.terminate();
    application.setDelegate(nullptr);
    dispatch::RunLoop::main().drain();
    auto left = [&] { return std::max(0.0, application.secondsLeftToQuit() - exitSeconds); };
    if (!photos::PhotoLibrary::sharedPhotoLibrary().waitForChangesUnderWay(left())) {
        zlog::warning("the quit's time is up with a photo library write under way: the next start finishes it");
        return false;
    }
    if (!dispatch::shutDownQueues(left())) {
        zlog::warning("the quit's time is up with work still running: the process ends without it");
        return false;
    }
    dispatch::RunLoop::main().drain();
    return true;
}

}
