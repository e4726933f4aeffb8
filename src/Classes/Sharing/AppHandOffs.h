#pragma once
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Export/PhotoFilter.h"
#include "src/Classes/Sharing/SharedPicture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ExportVideoPanel;

// What the hand-offs need of the screen they start from.
class AppHandOffsHost {
public:
    virtual ~AppHandOffsHost() = default;
    // The screen the store sheet is presented from, and whose view the open-in menu comes from.
    virtual std::shared_ptr<ui::ViewController> handOffScreen() = 0;
    // The options panel that makes the movies handed on.
    virtual ExportVideoPanel& exportPanel() = 0;
};

// Hands the selection to other applications through the open-in menu: the first photo to Instagram, a movie
// of it to the video-sharing application, to Moviary or to Clipora. An application that is not installed is
// offered in the store instead.
class AppHandOffs : public ui::AlertViewDelegate,
                    public StoreProductSheetDelegate,
                    public std::enable_shared_from_this<AppHandOffs> {
public:
    // The install alerts' tags.
    static constexpr int cliporaTag = 3;
    static constexpr int moviaryTag = 4;
    static constexpr int instagramTag = 5;
    static constexpr int videoSharingAppTag = 6;
    static constexpr size_t videoSharingMinimum = 20;
    static constexpr char videoSharingAppName[] = "Reelcast";
    static constexpr char instagramFileName[] = "image.igo";

    AppHandOffs(std::weak_ptr<AppHandOffsHost> host, std::filesystem::path libraryDirectory)
        : m_host(std::move(host)), m_libraryDirectory(std::move(libraryDirectory))
    {
    }

    // The first photo, stamped and filtered, as a JPEG in "image.igo" of the Library folder.
    void exportWithInstagram(const std::vector<std::shared_ptr<PhotoItem>>& photos, PhotoFilter filter = {});
    // A 480 x 360 movie at 20 frames per second of the selection, made at once and offered to Instagram.
    void exportVideoWithInstagram(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter = {});
    // A 480 x 360 movie at 20 frames per second, made at once from at least twenty photos.
    void exportWithVideoSharingApp(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter = {});
    // A movie made through the options panel.
    void openWithMoviary(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter = {});
    void openWithClipora(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter = {});
    // The open-in menu for a finished movie.
    void openMovie(const std::filesystem::path& movie);

    const std::shared_ptr<DocumentInteractionController>& documentInteractionController() const
    {
        return m_documentInteractionController;
    }
    // The last install, count or failure alert.
    const std::shared_ptr<ui::AlertView>& permissionAlertView() const { return m_permissionAlertView; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void productViewControllerDidFinish(StoreProductSheet&) override;

private:
    void exportVideoWithSharingOptions(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter);
    void openWithVideoApp(const std::string& url, int tag, std::vector<std::shared_ptr<PhotoItem>> photos,
                          PhotoFilter filter);
    void handOnInstagramPhoto(const SharedPicture& shared);
    // The photo did not reach Instagram: the person is told, and why when the disk is full.
    enum class InstagramFailure { OutOfSpace, Unreadable, Other };
    void showInstagramFailure(InstagramFailure failure);
    void showInstallAlert(int tag);
    void present(std::shared_ptr<DocumentInteractionController> controller);

    std::weak_ptr<AppHandOffsHost> m_host;
    std::filesystem::path m_libraryDirectory;
    std::shared_ptr<DocumentInteractionController> m_documentInteractionController;
    std::shared_ptr<ui::AlertView> m_permissionAlertView;
};
