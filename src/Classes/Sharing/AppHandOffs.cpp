/*
 * Hands the selection on to other installed applications. Each entry point first asks the
 * application object whether the target's URL scheme can be opened, and if not it shows an install
 * alert tagged with that target. Photo hand-offs prepare the first photo asynchronously, encode it
 * as JPEG, write it into the library directory and show the open-in menu through a kept document
 * interaction controller. Movie hand-offs pass the work to the host's export panel. The host is
 * held weakly, and each path that needs the host or its screen stops quietly when either is gone;
 * pressing Install on a tagged alert loads and presents the target's store page, which is
 * dismissed when the store sheet reports it has finished.
 */
#include "src/Classes/Sharing/AppHandOffs.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Sharing/ShareCounters.h"
#include "src/Classes/Sharing/SharedPicture.h"

#include <map>

namespace {

constexpr char instagramURL[] = "instagram://app";
constexpr char moviaryURL[] = "moviaryvimeo://";
constexpr char cliporaURL[] = "clipora://";
constexpr char videoSharingAppURL[] = "reelcast://";
constexpr char instagramPhotoType[] = "com.instagram.photo";
constexpr char movieType[] = "com.apple.quicktime-movie";

// Everything an install alert and its store page need for one target, chosen by the alert's tag.
struct InstallOffer {
    std::string title;
    std::string message;
    std::string storeIdentifier;
    bool presentAfterLoadError;   // the video applications' pages are shown even when they did not load
};

// Maps an alert tag to its offer; any tag other than the three named cases, videoSharingAppTag
// included, falls to the default, which builds its wording from videoSharingAppName and does not
// present the store page after a load error.
InstallOffer installOffer(int tag)
{
    const std::string appName = AppHandOffs::videoSharingAppName;
    switch (tag) {
    case AppHandOffs::cliporaTag:
        return {localized("Install Clipora"), localized("Clipora is not installed on your device."), "1467329541",
                true};
    case AppHandOffs::moviaryTag:
        return {localized("Install Moviary"), localized("Moviary is not installed on your device."), "1052478812",
                true};
    case AppHandOffs::instagramTag:
        return {localized("Install Instagram"), localized("Instagram is not installed on your device."), "389801252",
                false};
    default:
        return {localized("Install") + " " + appName, appName + " " + localized("is not installed on your device"),
                "1580023617", false};
    }
}

}

void AppHandOffs::exportWithInstagram(const std::vector<std::shared_ptr<PhotoItem>>& photos, PhotoFilter filter)
{
    // When the scheme cannot be opened, the install alert is shown and the share counters are
    // still marked before returning, as they are on the normal path below.
    if (!ui::Application::shared().canOpenURL(instagramURL)) {
        showInstallAlert(instagramTag);
        sharecounters::markShared();
        return;
    }
    zlog::info("selectedImagesTagsArray count ", static_cast<unsigned long>(photos.size()));
    // Only the first photo is handed on; an empty selection or a null first item is logged and
    // nothing is prepared, though the counters are still marked.
    if (photos.empty() || !photos.front()) {
        zlog::info("No images selected");
    } else {
        // The completion holds only a weak reference, so a hand-off object destroyed while the
        // picture is prepared drops the result instead of being kept alive by it.
        std::weak_ptr<AppHandOffs> weak = weak_from_this();
        prepareSharedPicture(photos.front(), std::move(filter), [weak](SharedPicture shared) {
            if (auto self = weak.lock())
                self->handOnInstagramPhoto(shared);
        });
    }
    sharecounters::markShared();
}

void AppHandOffs::handOnInstagramPhoto(const SharedPicture& shared)
{
    const Image& picture = shared.picture;
    // Checked before the null test so an unreadable source is reported with its own message rather
    // than as a general failure.
    if (shared.unreadable)
        return showInstagramFailure(InstagramFailure::Unreadable);
    if (picture.isNull()) {
        zlog::error("instagram: the photo cannot be drawn");
        return showInstagramFailure(InstagramFailure::Other);
    }
    // An encoding error is logged and reported as a general failure; quality is 0.85 on the
    // encoder's scale.
    Result<plist::Data> jpeg = imageJPEGRepresentation(picture, 0.85);
    if (!jpeg) {
        zlog::error("instagram: the photo cannot be encoded: ", jpeg.error().message);
        return showInstagramFailure(InstagramFailure::Other);
    }
    const std::filesystem::path path = m_libraryDirectory / instagramFileName;
    // Replaced whole, so the receiving application never reads half of a photo.
    if (Result<void> written = files::writeAtomically(path, *jpeg); !written) {
        zlog::error("instagram: ", path.string(), " not written: ", written.error().message);
        // Only a write error the file utilities classify as out of space gets the disk-full
        // message; every other write error is reported as Other.
        return showInstagramFailure(files::isOutOfSpace(written.error()) ? InstagramFailure::OutOfSpace
                                                                         : InstagramFailure::Other);
    }
    // The path, UTI and caption annotation are set before present, which keeps the controller in a
    // member so it outlives this call while the menu is up.
    auto controller = std::make_shared<DocumentInteractionController>(path);
    controller->setUTI(instagramPhotoType);
    controller->setAnnotation({{"InstagramCaption", std::string("#zentrix")}});
    present(std::move(controller));
}

void AppHandOffs::showInstagramFailure(InstagramFailure failure)
{
    std::string message;
    switch (failure) {
    case InstagramFailure::OutOfSpace:
        message = localized("There is not enough space on this device to hand the photo to Instagram. Please delete "
                            "some photos or videos and try again.");
        break;
    case InstagramFailure::Unreadable:
        // Trying again reads the same file.
        message = localized("The photo could not be read, so it was not handed to Instagram.");
        break;
    case InstagramFailure::Other: message = localized("The photo could not be handed to Instagram. Please try again.");
    }
    // Stored in the member so the alert stays alive while shown, replacing any alert held there;
    // with no delegate, its button reaches no handler here.
    m_permissionAlertView = std::make_shared<ui::AlertView>(localized("Instagram"), message,
                                                            std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
    m_permissionAlertView->show();
}

void AppHandOffs::openMovie(const std::filesystem::path& movie)
{
    auto controller = std::make_shared<DocumentInteractionController>(movie);
    controller->setUTI(movieType);
    present(std::move(controller));
}

void AppHandOffs::present(std::shared_ptr<DocumentInteractionController> controller)
{
    // The controller is kept even when no screen is available and nothing is presented, so
    // documentInteractionController() still returns it.
    m_documentInteractionController = std::move(controller);
    auto host = m_host.lock();
    std::shared_ptr<ui::ViewController> screen = host ? host->handOffScreen() : nullptr;
    if (!screen)
        return;
    // A one-point rect at the view's origin anchors the menu.
    m_documentInteractionController->presentOpenInMenuFromRect({0, 0, 1, 1}, screen->view(), true);
}

void AppHandOffs::exportVideoWithInstagram(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    // Unlike the photo path, no share counter is marked and no count limit applies; a missing host
    // drops the request silently.
    if (!ui::Application::shared().canOpenURL(instagramURL))
        showInstallAlert(instagramTag);
    else if (auto host = m_host.lock())
        host->exportPanel().exportForSharing(std::move(photos), std::move(filter), true);
}

void AppHandOffs::exportWithVideoSharingApp(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    if (ui::Application::shared().canOpenURL(videoSharingAppURL))
        exportVideoWithSharingOptions(std::move(photos), std::move(filter));
    else
        showInstallAlert(videoSharingAppTag);
}

void AppHandOffs::exportVideoWithSharingOptions(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    // Fewer than videoSharingMinimum photos stop here with an alert: 19 selected photos never
    // reach the export panel, while 20 or more pass.
    if (photos.size() < videoSharingMinimum) {
        m_permissionAlertView = std::make_shared<ui::AlertView>(
            "", localized("Please Select 20 Images\nto Save"), std::weak_ptr<ui::AlertViewDelegate>(), localized("Ok"));
        m_permissionAlertView->show();
        return;
    }
    if (auto host = m_host.lock())
        host->exportPanel().exportForSharing(std::move(photos), std::move(filter));
}

void AppHandOffs::openWithMoviary(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    openWithVideoApp(moviaryURL, moviaryTag, std::move(photos), std::move(filter));
}

void AppHandOffs::openWithClipora(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    openWithVideoApp(cliporaURL, cliporaTag, std::move(photos), std::move(filter));
}

// Shared by both video applications: the URL decides the installed check and the tag picks the
// install offer, while the export is the same call for both.
void AppHandOffs::openWithVideoApp(const std::string& url, int tag, std::vector<std::shared_ptr<PhotoItem>> photos,
                                   PhotoFilter filter)
{
    if (!ui::Application::shared().canOpenURL(url)) {
        showInstallAlert(tag);
        return;
    }
    if (auto host = m_host.lock())
        host->exportPanel().performExportVideOperations(std::move(photos), std::move(filter), 3);
}

void AppHandOffs::showInstallAlert(int tag)
{
    const InstallOffer offer = installOffer(tag);
    // This object is the alert's delegate, so its button presses come back to
    // alertViewClickedButtonAtIndex, where the tag set below picks the store page.
    m_permissionAlertView =
        std::make_shared<ui::AlertView>(offer.title, offer.message, weak_from_this(), localized("Cancel"),
                                        std::vector<std::string>{localized("Install")});
    m_permissionAlertView->setTag(tag);
    m_permissionAlertView->show();
}

void AppHandOffs::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const int tag = alert.tag();
    // Index 1 is the single other button, Install; Cancel and tags outside cliporaTag to
    // videoSharingAppTag (3 to 6) are ignored.
    if (buttonIndex != 1 || tag < cliporaTag || tag > videoSharingAppTag)
        return;
    auto host = m_host.lock();
    std::shared_ptr<ui::ViewController> screen = host ? host->handOffScreen() : nullptr;
    if (!screen)
        return;
    // The offer is rebuilt from the tag rather than stored, so the same tag always gives the same
    // store identifier.
    const InstallOffer offer = installOffer(tag);
    auto store = std::make_shared<StoreProductViewController>();
    // Setting this object as the sheet's delegate routes the sheet's finish callback to
    // productViewControllerDidFinish.
    store->sheet().setDelegate(weak_from_this());
    bool loaded = false;
    // A load failure is logged, and the outcome is recorded in loaded, which decides presentation
    // below.
    store->sheet().loadProductWithIdentifier(offer.storeIdentifier, [&loaded](Result<void> result) {
        loaded = result.ok();
        if (!result)
            zlog::error("store page not loaded: ", result.error().message);
    });
    // A page that failed to load is still presented for offers with presentAfterLoadError, the two
    // video applications; for Instagram and the default offer it is not.
    if (loaded || offer.presentAfterLoadError)
        screen->presentViewController(store, true);
}

void AppHandOffs::productViewControllerDidFinish(StoreProductSheet&)
{
    auto host = m_host.lock();
    // The store sheet is dismissed from the host's screen; with no host or screen, nothing is
    // dismissed.
    if (std::shared_ptr<ui::ViewController> screen = host ? host->handOffScreen() : nullptr)
        screen->dismissViewController(true);
}
