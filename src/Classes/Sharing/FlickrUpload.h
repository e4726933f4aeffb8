#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FlickrAPIRequest.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Export/PhotoFilter.h"

#include <functional>
#include <memory>
#include <vector>

class FlickrSignIn;

// The screen an upload to Flickr runs on.
class FlickrUploadHost {
public:
    virtual ~FlickrUploadHost() = default;
    struct Batch {
        std::vector<std::shared_ptr<PhotoItem>> photos;
        PhotoFilter filter;
    };
    // The selection rebuilt from the screen, each photo with its chosen filter.
    virtual Batch flickrSelection() = 0;
    // The short "Please Select Images" prompt.
    virtual void showSelectionPrompt() = 0;
    // Runs `start` once the screen is free of other work that holds its popup (at once when it is).
    virtual void whenScreenFree(std::function<void()> start) { start(); }
    // The progress popup up and the screen untouchable, its bars included; then both undone.
    virtual void showFlickrUploading() = 0;
    virtual void endFlickrUploading() = 0;
};

// Puts the selected photos on the user's Flickr account, privately, one after another, each followed by its
// title and description; a photo that cannot be read is left out and counted in an alert at the end. Without a stored
// login it starts the sign-in instead; the sign-in's notification then runs the upload again, once, of the selection
// as it then stands, once the screen is free of other work, or abandons it when the sign-in stored no login. Any
// other notification of the sign-in (the start-up's test of a kept token) starts nothing. A start while an upload
// runs is ignored.
class FlickrUpload : public FlickrAPIRequestDelegate, public std::enable_shared_from_this<FlickrUpload> {
public:
    // What the request is waiting for.
    static constexpr char kUploadImageStep[] = "kUploadImageStep";
    static constexpr char kSetImagePropertiesStep[] = "kSetImagePropertiesStep";
    static constexpr double requestTimeout = 60;

    // Observes the sign-in's notification, once for the upload's life.
    static std::shared_ptr<FlickrUpload> create(std::weak_ptr<FlickrUploadHost> host,
                                                std::shared_ptr<FlickrSignIn> signIn);
    ~FlickrUpload() override;

    void exportToFlickr();
    bool isUploading() const { return m_uploading; }
    // Made on the sign-in's context on first use, and kept.
    const std::shared_ptr<FlickrAPIRequest>& flickrRequest();

    void flickrAPIRequestDidCompleteWithResponse(FlickrAPIRequest& request, const plist::Dict& response) override;
    void flickrAPIRequestDidFailWithError(FlickrAPIRequest& request, const FlickrError& error) override;
    void flickrAPIRequestImageUploadSentBytes(FlickrAPIRequest& request, uint64_t sent, uint64_t total) override;

private:
    FlickrUpload(std::weak_ptr<FlickrUploadHost> host, std::shared_ptr<FlickrSignIn> signIn)
        : m_host(std::move(host)), m_signIn(std::move(signIn))
    {
    }
    // The sign-in has reported back: an upload that began it starts once the screen is free.
    void signInAnswered();
    void exportWhenScreenFree();
    void uploadNextPhoto();
    void upload(const PhotoItem& photo, const Image& picture);
    void finish();
    void fail(const FlickrError& error);

    std::weak_ptr<FlickrUploadHost> m_host;
    const std::shared_ptr<FlickrSignIn> m_signIn;
    std::shared_ptr<FlickrAPIRequest> m_request;
    NotificationCenter::Token m_observer = 0;
    bool m_uploading = false;
    bool m_waiting = false;       // a start waits for the screen to be free
    bool m_beganSignIn = false;   // a press began the sign-in under way: its answer continues the upload
    std::vector<std::shared_ptr<PhotoItem>> m_photos;
    PhotoFilter m_filter;
    size_t m_next = 0;
    size_t m_unreadable = 0;   // photos left out because they could not be read, told when the upload ends
    std::shared_ptr<ui::AlertView> m_alert;
};
