#pragma once
#include "src/Classes/Sharing/FlickrUpload.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <functional>
#include <memory>

// The share side's upload of the selection to Flickr, there only when the application has the Flickr sign-in:
// it makes the upload on first use, keeps it (it observes the sign-in) and answers it with the screen's
// selection, prompt and popup. While an upload runs the screen, its bars and the menu's Flickr entry take no
// touches.
class ShareFlickr : public FlickrUploadHost, public std::enable_shared_from_this<ShareFlickr> {
public:
    // `setMenuEntryEnabled` lets the export menu's Flickr entry take touches or not.
    ShareFlickr(std::shared_ptr<ShareScreen> screen, std::shared_ptr<FlickrSignIn> signIn,
                std::function<void(bool)> setMenuEntryEnabled)
        : m_screen(std::move(screen)),
          m_signIn(std::move(signIn)),
          m_setMenuEntryEnabled(std::move(setMenuEntryEnabled))
    {
    }

    bool available() const { return m_signIn != nullptr; }
    void exportToFlickr();
    // Made on the first upload, and kept: it observes the sign-in.
    const std::shared_ptr<FlickrUpload>& upload();

    Batch flickrSelection() override;
    void showSelectionPrompt() override;
    void whenScreenFree(std::function<void()> start) override { m_screen->afterJobs(std::move(start)); }
    void showFlickrUploading() override;
    void endFlickrUploading() override;

private:
    const std::shared_ptr<ShareScreen> m_screen;
    const std::shared_ptr<FlickrSignIn> m_signIn;
    const std::function<void(bool)> m_setMenuEntryEnabled;
    std::shared_ptr<FlickrUpload> m_upload;
};
