/*
 * Plays the system's lock-screen capture extension inside a script run. `open` starts a capture
 * session with a content folder, hands the session to a bridge and shows the capture screen in a
 * window one level above normal. It then waits until the screen has its stored settings. Scripts
 * find controls and wait on the screen's states through `control` and `waitFor`. `close` stops the
 * screen, reads the folder into a report and only then ends the session. It runs once; later calls
 * and the destructor get the saved report.
 */
#include "tools/zentrix/LockScreenExtension.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageFormat.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/LockScreen/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreen/LockScreenShooting.h"
#include "src/Classes/LockScreen/ZTCaptureExtViewController.h"
#include "src/ZTAppContextHelper.h"
#include "tools/zentrix/ScriptWaits.h"

#include "platform/graphics/LargestPhoto.h"
#include <algorithm>
#include <optional>

namespace {

// The width and height in the first directory of a TIFF file (a DNG's main picture); none when not found.
std::optional<std::pair<uint32_t, uint32_t>> tiffSize(const std::vector<uint8_t>& data)
{
    // A TIFF starts with "II" for little-endian or "MM" for big-endian; only the first byte is
    // checked.
    if (data.size() < 8 || (data[0] != 'I' && data[0] != 'M'))
        return std::nullopt;
    const bool little = data[0] == 'I';
    // Reads a 1 to 4 byte unsigned value in the file's byte order. For bytes 01 02 read as 2
    // bytes: little-endian gives 0x0201, big-endian gives 0x0102. It does no bounds check, so each
    // caller checks the size first.
    auto read = [&](size_t at, int bytes) -> uint32_t {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(data[at + size_t(little ? i : bytes - 1 - i)]) << (8 * i);
        return value;
    };
    // The offset of the first directory is stored at byte 4.
    const size_t directory = read(4, 4);
    if (directory + 2 > data.size())
        return std::nullopt;
    const uint32_t entries = read(directory, 2);
    uint32_t width = 0, height = 0;
    // Each entry is 12 bytes after the 2-byte count. The loop stops at the count or at the first
    // entry that does not fit in the data.
    for (uint32_t i = 0; i < entries && directory + 14 + 12 * i <= data.size(); ++i) {
        const size_t entry = directory + 2 + 12 * i;
        const uint32_t tag = read(entry, 2);
        // Type 3 is a 16-bit SHORT, so its value is read from the first 2 bytes of the value
        // field; other types read 4 bytes. A later entry with the same tag overwrites an earlier
        // one.
        const uint32_t value = read(entry + 2, 2) == 3 ? read(entry + 8, 2) : read(entry + 8, 4);
        // Tag 256 is ImageWidth and 257 is ImageLength.
        if (tag == 256)
            width = value;
        if (tag == 257)
            height = value;
    }
    // A zero or missing width or height gives none.
    if (!width || !height)
        return std::nullopt;
    return std::pair(width, height);
}

// Over the application's windows and under its alerts, as the system shows the locked camera.
constexpr double lockScreenWindowLevel = ui::Window::levelNormal + 1;
// The lock-screen capture's screen reads the settings stored for it only from this system version on.
constexpr int lockScreenSystemVersion = 18;

}

Result<std::unique_ptr<LockScreenExtension>> LockScreenExtension::open()
{
    // Refused below the system version, before any session is begun.
    if (ui::Device::current().systemMajorVersion() < lockScreenSystemVersion)
        return makeError("the lock-screen capture needs system version 18 or later");
    Result<std::filesystem::path> folder = LockedCameraCaptureManager::shared().beginSession();
    if (!folder)
        return folder.error();
    // `new` is used here because the constructor is private.
    std::unique_ptr<LockScreenExtension> extension(new LockScreenExtension);
    extension->m_folder = *folder;
    extension->m_bridge = std::make_shared<ZTAppContextHelper>();
    // The system opens the application with the activity and closes the lock-screen capture: the application is
    // told which button was pressed before the session's end hands it the shots.
    extension->m_bridge->setSession(std::make_shared<LockedCameraCaptureSession>(
        *folder,
        [self = extension.get(), alive = std::weak_ptr<bool>(extension->m_alive)](const ui::UserActivity& activity) {
            // Posted to the main queue and answered with success at once. The application
            // continues the activity even when the extension is gone; only the close is skipped
            // then.
            dispatch::mainQueue().async([self, alive, activity] {
                ui::Application::shared().continueUserActivity(activity);
                if (alive.lock())
                    self->close();
            });
            return Result<void>();
        }));

    extension->m_screen = std::make_shared<ZTCaptureExtViewController>(extension->m_bridge, extension->m_bridge);
    extension->m_window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    extension->m_window->setWindowLevel(lockScreenWindowLevel);
    extension->m_window->setRootViewController(extension->m_screen);
    extension->m_window->makeKeyAndVisible();
    ZTCaptureExtViewController& screen = *extension->m_screen;
    // The settings are read from the stored context on another thread, which on a busy machine may take a while:
    // the screen builds itself once they come, and only a hang ends the wait.
    if (Result<void> built = scriptwaits::waitUntil(
            [&screen] { return screen.appContext().has_value(); }, scriptwaits::defaultLimitSeconds,
            [] { return std::string("the lock-screen capture got no settings"); });
        !built) {
        // Closed on failure so the window is hidden and the session ended before the error
        // returns. The destructor's own close then only returns the saved report.
        extension->close();
        return built.error();
    }
    return extension;
}

LockScreenExtension::~LockScreenExtension()
{
    // Reset before closing, so an activity close still queued finds the extension gone.
    m_alive.reset();
    close();
}

ui::View* LockScreenExtension::control(const std::string& name) const
{
    // The screen has no controls until it is built from its settings, so every name gives null
    // before that.
    CaptureControls* controls = m_screen->controls();
    if (!controls)
        return nullptr;
    if (name == "shutter")
        return controls->captureButton().get();
    if (name == "switch")
        return controls->switchCameraButton().get();
    if (name == "torch")
        return controls->torchButton().get();
    if (name == "lens")
        return controls->teleWideButton().get();
    if (name == "library")
        return controls->libraryButton().get();
    // "settings" maps to the info button, and "lens" above to the tele/wide button.
    if (name == "settings")
        return controls->infoButton().get();
    return nullptr;
}

// False, and zero below, while the screen has no shooting object.
bool LockScreenExtension::runGoesOn() const { return m_screen->shooting() && m_screen->shooting()->sessionRunning(); }

int LockScreenExtension::shotCount() const { return m_screen->shooting() ? m_screen->shooting()->iCount() : 0; }

Result<void> LockScreenExtension::waitFor(const std::string& argument) const
{
    // Parses the state with an optional limit. "shots" and "countdown" also take a number, which
    // arrives in `count`.
    Result<scriptwaits::Request> request = scriptwaits::parse(argument, {"camera", "run-ended", "thumbnail"},
                                                              {{"shots", "shots"}, {"countdown", "seconds"}});
    if (!request)
        return request.error();
    const std::string& state = request->state;
    const double limit = request->limit;
    const int64_t wanted = request->count;

    const ZTCaptureExtViewController& screen = *m_screen;
    LockScreenShooting* shooting = screen.shooting();
    if (state == "camera")
        // A camera or lens change opens a new preview: its first frame is the one that counts.
        return scriptwaits::waitUntil(
            [&screen] {
                return screen.cameraRunning() && !screen.cameraSwitch()->switchingCam() && !screen.changingLens()
                    && screen.previewLayer() && screen.previewLayer()->preview().framesShown() > 0;
            },
            limit, [] { return std::string("the lock screen's camera shows nothing"); });
    // At least `wanted`, so extra shots also end the wait; the countdown below needs an exact
    // match.
    if (state == "shots")
        return scriptwaits::waitUntil([shooting, wanted] { return shooting->iCount() >= wanted; }, limit,
                                      [shooting] { return std::to_string(shooting->iCount()) + " shots written"; });
    if (state == "thumbnail")
        return scriptwaits::waitUntil(
            [&screen] { return screen.controls() && !screen.controls()->libraryButton()->currentImage().isNull(); },
            limit, [] { return std::string("the library button shows no photo"); });
    if (state == "countdown")
        return scriptwaits::waitUntil(
            [shooting, wanted] { return shooting->countDown() == wanted; }, limit,
            [shooting] { return "the count-down shows " + std::to_string(shooting->countDown()); });
    // Reached for run-ended, the one listed state not handled above. The run must have stopped and
    // no photo may be in flight.
    return scriptwaits::waitUntil([shooting] { return !shooting->sessionRunning() && !shooting->takingPhoto(); }, limit,
                                  [] { return std::string("the lock screen's run goes on"); });
}

std::string LockScreenExtension::shotsReport() const
{
    // Read as the application reads the session's folder, following no link: a link among the shots, or in a shot,
    // is not the extension's and is not listed.
    std::vector<std::filesystem::path> folders;
    for (const beneath::Entry& entry : beneath::list(m_folder).valueOr({}))
        if (entry.isFolder())
            folders.push_back(m_folder / entry.name);
    std::sort(folders.begin(), folders.end());
    std::string report;
    for (const std::filesystem::path& folder : folders) {
        report += "lock-screen shot " + folder.filename().string() + ":";
        // Read no further than largestPhotoBytes.
        Result<std::vector<uint8_t>> photo = files::readFile(folder / "p.im", largestPhotoBytes);
        if (photo) {
            const std::optional<ImageFormat> format = imageFormatOfData(*photo);
            // TIFF parsing is tried only when the data is no recognized image format. A TIFF
            // directory with a size is reported as a raw image; anything else is reported as
            // "data".
            const std::optional<std::pair<uint32_t, uint32_t>> raw = format ? std::nullopt : tiffSize(*photo);
            report += " p.im "
                + (format ? typeIdentifierOfFormat(*format) : std::string(raw ? "com.adobe.raw-image" : "data"));
            if (raw) {
                report += " " + std::to_string(raw->first) + "x" + std::to_string(raw->second);
            } else if (Result<plist::Dict> properties = copyImageProperties(*photo)) {
                const plist::Value dict(*properties);
                // A missing width or height reads as 0, giving for example "0x0".
                report += " " + std::to_string(int64_t(dict[ImageProperty::PixelWidth].numberOr(0))) + "x"
                    + std::to_string(int64_t(dict[ImageProperty::PixelHeight].numberOr(0)));
            }
        }
        std::vector<std::string> names;
        for (const beneath::Entry& entry : beneath::list(folder).valueOr({}))
            if (entry.name != "p.im" && !entry.isLink())
                names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            report += " " + name;
        report += "\n";
    }
    return report;
}

// Order matters. The screen is closed first, which stops any run. The folder is read next, before
// ending the session can hand the shots to the application. The session ends last.
std::string LockScreenExtension::close()
{
    if (m_closed)
        return m_report;
    m_closed = true;
    m_screen->close();
    m_report = shotsReport();
    m_window->setHidden(true);
    LockedCameraCaptureManager::shared().endSession(m_folder);
    return m_report;
}
