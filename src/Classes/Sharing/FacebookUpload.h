#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Export/PhotoFilter.h"
#include "src/Classes/SignIns/SocialNetworkSignIn.h"

#include <functional>
#include <memory>
#include <vector>

// The screen photos are uploaded from: the progress popup, with the screen taking no touches while it is up.
class FacebookUploadHost {
public:
    virtual ~FacebookUploadHost() = default;
    // Runs `start` once the screen is free of other work that holds its popup (at once when it is).
    virtual void whenScreenFree(std::function<void()> start) { start(); }
    virtual void showUploading() = 0;
    // Removes the popup and lets the screen take touches again.
    virtual void removeShareIndicator() = 0;
};

// The upload of the selected photos to the social network: at most ten, each read (and stamped when the user
// asks for stamps) on a background queue, drawn through its filter on the main queue and posted in its own
// request, one photo at a time in selection order. A login that opens later ("SessionOpen") starts the upload
// of the photos last asked for.
class FacebookUpload : public std::enable_shared_from_this<FacebookUpload> {
public:
    static constexpr size_t maximumPhotos = 10;

    static std::shared_ptr<FacebookUpload> create(std::shared_ptr<SocialNetworkSignIn> signIn,
                                                  std::weak_ptr<FacebookUploadHost> host);
    ~FacebookUpload();

    // Refuses more than ten photos; otherwise tests the network, the session and the login, and starts the
    // upload or the login that will start it. The share counters are set once the photos are accepted. Nothing
    // changes while an upload runs.
    void shareOnFacebook(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter = {});
    // Shows the popup and uploads the photos, unless an upload runs already; on a screen busy with other work
    // (an export, a save) the upload starts once that has ended.
    void startUploadingPhotosToFB();

    bool isUploading() const { return m_uploading; }
    // The last alert this upload showed.
    const std::shared_ptr<ui::AlertView>& alertView() const { return m_alertView; }

private:
    FacebookUpload() = default;
    void beginUploading();
    void fbProcessNextPhoto();
    void upload(Image picture);
    void uploaded(bool succeeded);
    // Ends the upload on the main queue: the popup goes, and failures are told, photos that could not be read
    // counted apart from those the network refused.
    void finish();
    void stop(const std::string& message);
    void showAlert(const std::string& message);

    std::shared_ptr<SocialNetworkSignIn> m_signIn;
    std::weak_ptr<FacebookUploadHost> m_host;
    PhotoFilter m_filter;
    std::vector<std::shared_ptr<PhotoItem>> m_operatingItems;
    size_t m_currentSaveCount = 0;   // taken up so far; main queue only
    size_t m_failed = 0;             // photos the network refused; main queue only
    size_t m_unreadable = 0;         // photos that could not be read, so never sent; main queue only
    bool m_uploading = false;        // main queue only
    NotificationCenter::Token m_sessionOpenObserver = 0;
    std::shared_ptr<ui::AlertView> m_alertView;
};
