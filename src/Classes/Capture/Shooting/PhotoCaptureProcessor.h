#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/capture/PhotoCaptureDelegate.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WriterFolder.h"
#include "platform/services/Location.h"
#include "src/Classes/Capture/Shooting/LivePhotoPairing.h"
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

class ShootingRun;

// What the still-photo path asks of the capture screen. Main thread.
class PhotoCaptureClient {
public:
    virtual ~PhotoCaptureClient() = default;
    // The capture mode and sizes for the next shot.
    virtual StillPhotoRequest stillPhotoRequest() const = 0;
    // The front camera with the flash on: the next shot waits a second for the screen flash.
    virtual bool waitsForScreenFlash() const = 0;
    // The fix to tag photos with: none unless tagging is on, a fix is known and location use is allowed.
    virtual std::optional<services::Location> taggingLocation() const = 0;
    // A photo is in the store.
    virtual void photoStored(const std::shared_ptr<PhotoItem>& item) = 0;
};

// One shot from request to storage: builds the photo settings of the capture mode, asks the photo output,
// drives the next shot from the capture callback (from the finished capture for RAW), and hands each photo
// with its metadata, RAW data or portrait marker to the photo store on the high-priority queue, pairing a live
// photo's movie with its own photo. The output's callbacks arrive on its queue and hop to the main queue for
// everything the run owns. A failed photo, or one without data, is a capture error that ends the shot.
class PhotoCaptureProcessor : public av::PhotoCaptureDelegate,
                              public std::enable_shared_from_this<PhotoCaptureProcessor> {
public:
    // The folder under the temporary folder that holds each process's folder of live-photo movies being written
    // (a WriterFolder), until each is moved beside its photo.
    static constexpr char livePhotoMovies[] = "LivePhotoMovies";

    static std::shared_ptr<PhotoCaptureProcessor> create(ShootingRun& run, PhotoCaptureClient& client,
                                                         PhotoManager& store);
    ~PhotoCaptureProcessor() override;

    // Main thread; may throw PlatformException as the photo output does.
    void capturePhoto(av::PhotoOutput& output);
    bool takingPhoto() const { return m_takingPhoto; }

    // Runs `block` on the main queue once every photo asked for so far is stored (or failed), so that a
    // stopped run's last photos, captured but still being processed, are not left out of its auto-save.
    void whenStored(std::function<void()> block);
    // Runs `block` on the main queue once every photo asked for so far is stored (or failed) and every capture
    // has finished, its live-photo movie written or failed.
    void whenSettled(std::function<void()> block);
    // The screen goes: nothing that arrives later reaches the run or the client, and the photo files being
    // written are finished (waiting up to `timeoutSeconds`, real time) so that none is left half written.
    void close(double timeoutSeconds);

    // Every photo asked for so far is stored (or failed) and its capture finished: a live photo's movie has
    // come too, so that quitting waits for it as for the photo.
    bool idle() { return m_handOffs.wait(0) && m_captures.wait(0); }
    // Any thread: photos asked for and not yet in the store nor failed. Read before the store's count, a photo
    // stored in between counts twice for that moment at worst, never not at all: it leaves this count only once
    // the store counts it.
    int64_t photosOnTheirWay() const { return m_photosOnTheirWay.load(); }
    // Waits (real time) until every photo asked for so far is stored (or failed) and its movie paired.
    bool waitForStore(double timeoutSeconds);

    // Main thread: a photo of the older still-image output (BGRA), stored as a standard photo in the current
    // run's group; an error or a buffer without a picture is only logged.
    void photoCapturedWithSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer,
                                       const std::optional<Error>& error);

    void captureOutputDidCapturePhoto(av::PhotoOutput&, const av::ResolvedPhotoSettings&) override;
    void captureOutputDidFinishProcessingPhoto(av::PhotoOutput&, const av::CapturePhoto&,
                                               const std::optional<Error>&) override;
    void captureOutputDidFinishProcessingLivePhotoToMovieFile(av::PhotoOutput&, const std::filesystem::path&, MediaTime,
                                                              MediaTime, const av::ResolvedPhotoSettings&,
                                                              const std::optional<Error>&) override;
    void captureOutputDidFinishCapture(av::PhotoOutput&, const av::ResolvedPhotoSettings&,
                                       const std::optional<Error>&) override;

private:
    PhotoCaptureProcessor(ShootingRun& run, PhotoCaptureClient& client, PhotoManager& store);
    struct Shot {
        StillPhotoKind kind = StillPhotoKind::Standard;
        bool waitsForScreenFlash = false;
        bool failed = false;
        uint64_t groupRun = 0;      // ShootingRun::photoGroupRun() when it was asked for
        bool storeFailed = false;   // its photo could not be stored: a movie lost with it is not counted again
        uint64_t run = 0;           // ShootingRun::currentRun() when it was asked for
    };
    std::optional<Shot> shot(int64_t settingsID);
    void markFailed(int64_t settingsID);
    // The next-shot decision of a shot of `run`, which reaches the run only while it is the one going or the last.
    void decideNextShot(uint64_t run);
    void processPhoto(int64_t settingsID, const Shot& shot, std::shared_ptr<const plist::Data> data);
    void handOff(int64_t settingsID, const Shot& shot, std::shared_ptr<const plist::Data> data, plist::Dict metadata);
    // The group a photo of `groupRun` goes to: its run's own, opened by its first photo; none (the store's
    // current group) for photos shot without a new group. Store queue only.
    PhotoManager::GroupPtr groupForRun(uint64_t groupRun);
    // Runs `block` on the main queue while this processor lives.
    void onMain(std::function<void(PhotoCaptureProcessor&)> block);

    ShootingRun& m_run;
    PhotoCaptureClient& m_client;
    PhotoManager& m_store;
    // Made at the first live photo; it goes after the pairing, which may still move a movie out of it.
    std::unique_ptr<WriterFolder> m_movieFolder;
    LivePhotoPairing m_livePhotos;
    std::shared_ptr<dispatch::SerialQueue> m_storeQueue;
    dispatch::Group m_handOffs;
    std::atomic<int64_t> m_photosOnTheirWay{0};   // as m_handOffs, left as soon as the store has answered
    dispatch::Group m_captures;   // shots asked for whose capture has not finished (a live photo's movie)
    dispatch::Group m_writes;     // photo files being written
    bool m_closed = false;        // main thread
    bool m_takingPhoto = false;   // main thread
    std::mutex m_mutex;           // guards m_shots: the callbacks read it on the output's queue
    std::map<int64_t, Shot> m_shots;
    // Store queue only: the run of the last stored photo and its group.
    uint64_t m_filedRun = 0;
    PhotoManager::GroupPtr m_filedGroup;
};
