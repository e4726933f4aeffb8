#pragma once
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/WriterFolder.h"
#include "platform/graphics/Image.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposer.h"
#include "src/Classes/Export/PhotoFilter.h"
#include "src/Classes/Export/RawFrameSource.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// What a movie writer tells its export driver. didStopRecording and didFailRecording may come from any queue.
class RecorderDelegate {
public:
    virtual ~RecorderDelegate() = default;
    virtual void didStartRecording() {}
    virtual void didStopRecording(const std::filesystem::path& /*movie*/) {}
    virtual void didFailRecording() {}
    // The movie failed for this reason (a full disk, the photo library refusing it, a photo that cannot be read);
    // by default as didFailRecording().
    virtual void didFailRecordingWithError(const Error& /*why*/) { didFailRecording(); }
};

// Turns stored photos into a QuickTime H.264 movie, one frame per photo in list order, then saves it to the
// photo library or hands it on (mail, or the driver's own hand-off). The movie is written in a private
// temporary folder and moved into the Library folder only once it is complete, so a cancelled or failed
// movie leaves no file behind: one the photo library refuses is removed from the Library folder too. The folder
// is the process's own while it lives (a WriterFolder), so what a process that ended mid-movie left is cleared
// at the next start.
class VideoRecorder : public MailComposerDelegate, public std::enable_shared_from_this<VideoRecorder> {
public:
    using Photos = std::vector<std::shared_ptr<PhotoItem>>;
    using FrameFilter = PhotoFilter;

    // The failure of a movie none of whose photos could be read: trying again cannot help.
    static constexpr char errorDomain[] = "VideoRecorder";
    static constexpr int noReadablePhotoCode = 1;

    static std::shared_ptr<VideoRecorder> create() { return std::shared_ptr<VideoRecorder>(new VideoRecorder); }
    ~VideoRecorder() override;

    // The frame size of a resolution code (0 640x360, 1 1280x720, 2 1920x1080, 3 3840x2160, 4 480x360, other
    // 640x360), turned for a portrait movie; frames per second of a frame-rate code (0-13: 60 down to 0.25,
    // other 1); the zoom of a zoom code (0-3: 1, 1.5, 1.75, 2, other 1).
    static Size resolutionToSize(int code, bool portrait);
    static float framesToFloat(int code);
    static double zoomScale(int code);
    static std::filesystem::path getLibraryPathForFile(const std::string& name);
    // At start: the movies that processes which have ended were writing go (see WriterFolder).
    static void clearEndedExports();

    void setImages(Photos photos) { m_images = std::move(photos); }
    void setFrameRate(int code) { m_frameRate = code; }
    void setVidResolution(int code) { m_vidResolution = code; }
    void setVidZoom(int code) { m_vidZoom = code; }
    void setDelegate(std::weak_ptr<RecorderDelegate> delegate) { m_delegate = std::move(delegate); }
    void setFrameFilter(FrameFilter filter) { m_frameFilter = std::move(filter); }
    // The screen the mail composer is presented from.
    void setPresenter(std::weak_ptr<ui::ViewController> presenter) { m_presenter = std::move(presenter); }
    void setToVideoSharingApp(bool on) { m_toVideoSharingApp = on; }
    void setForEmail(bool on) { m_forEmail = on; }
    void setToMoviary(bool on) { m_toMoviary = on; }
    void setToClipora(bool on) { m_toClipora = on; }
    void setToInstagram(bool on) { m_toInstagram = on; }

    int frameRate() const { return m_frameRate; }
    int vidResolution() const { return m_vidResolution; }
    int vidZoom() const { return m_vidZoom; }
    bool toVideoSharingApp() const { return m_toVideoSharingApp; }
    bool forEmail() const { return m_forEmail; }
    bool toMoviary() const { return m_toMoviary; }
    bool toClipora() const { return m_toClipora; }
    bool toInstagram() const { return m_toInstagram; }
    const Photos& images() const { return m_images; }
    // 1 portrait, 0 landscape, decided when the photos start.
    int videoOrientation() const { return m_videoOrientation; }
    // The finished movie in the Library folder; empty until it is there, and after a failure.
    std::filesystem::path outputURL() const;
    // Photos left out of the movie because they could not be read (each logged with why); the movie holds the
    // others, one frame each, with no gap where a photo was left out.
    size_t unreadablePhotos() const { return m_unreadable; }

    // Hands a movie to Clipora: its bytes become the general pasteboard's one item (a movie), then Clipora
    // opens. A movie that cannot be read leaves the pasteboard alone and opens nothing.
    void saveToClipora(const std::filesystem::path& movie);
    // Writes a movie file to the photo library; the outcome is only logged.
    static void saveFileInCameraRoll(const std::filesystem::path& movie);
    bool isWriting() const;

    // Prepares the writer for the movie file `name`.
    void startRecording(const std::string& name);
    // Starts the photo loop; any thread.
    void startAddingImages();
    // Stops the export at once, whatever its stage: nothing more is written, saved or reported.
    void cancelRecording();
    // Finishes the movie (the photo loop sends it after the last photo) and hands it on.
    void stopRecording();

    // A frame of raw BGRA bytes (rows of width x 4 bytes) for a movie made without the photo loop: the first one
    // at the movie's start, each later one at the time that has passed since the first (the main run loop's
    // clock). Main thread; the reason when it cannot be written.
    Result<void> addRawImageFrame(const uint8_t* bytes, int width, int height);
    // A new BGRA buffer of `size`, opaque, with the picture's pixels (as stored, orientation not applied) from
    // its top left and black elsewhere; null for an empty size or a picture that cannot be read.
    static std::shared_ptr<av::PixelBuffer> pixelBufferFromCGImage(const Image& image, Size size)
    {
        return RawFrameSource::pixelBufferFromImage(image, size);
    }

    // 1 when portrait photos are at least as many as landscape ones (a square one counts as landscape).
    static int detectVideoOrientation(const Photos& photos);
    // The frame of one photo at `size`: upright, proportionally scaled, stamped and zoomed as asked. The photo is read
    // through the photo decoder no larger than the frame needs (a RAW photo developed at half size where that is
    // enough).
    static Result<Image> makeFrame(const PhotoItem& photo, Size size, int resolution, int zoom, bool stamp);

    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

private:
    VideoRecorder() = default;
    Result<Image> frameAt(size_t index, Size size) const;
    void addNextImage(double duration, Size size, size_t index);
    Result<void> addImageFrame(const Image& frame, const MediaTime& time, Size size);
    void stopRecording2(bool completed);
    void filterVideoFinished();
    void saveVideo();
    void sendVideoWithEmail(const std::filesystem::path& movie);
    // Offers the movie itself to Instagram, as a movie.
    void saveToInstagram(const std::filesystem::path& movie);
    void handleFail(const Error& why);
    void removeTemporaryFolder();
    static constexpr char temporaryFolderPrefix[] = "movie-";
    std::shared_ptr<RecorderDelegate> delegate() const { return m_delegate.lock(); }

    Photos m_images;
    int m_frameRate = 3;
    int m_vidResolution = 0;
    int m_vidZoom = 0;
    std::atomic<int> m_videoOrientation{0};
    bool m_toVideoSharingApp = false, m_forEmail = false, m_toMoviary = false, m_toClipora = false,
         m_toInstagram = false;
    std::weak_ptr<RecorderDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_presenter;
    FrameFilter m_frameFilter;
    std::shared_ptr<ui::ViewController> m_mailSheet;
    std::shared_ptr<DocumentInteractionController> m_documentInteractionController;

    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;   // guards the writer and the paths: the loop runs on main, finishing elsewhere
    std::shared_ptr<av::AssetWriter> m_assetWriter;
    std::shared_ptr<av::AssetWriterInputPixelBufferAdaptor> m_adaptor;
    std::unique_ptr<WriterFolder> m_temporaryFolder;
    std::filesystem::path m_libraryPath;   // where the movie goes once complete
    std::filesystem::path m_outputURL;
    // Frames of the coming photos being made on worker threads, by photo index. `this` outlives the workers:
    // a future's destructor waits for its worker.
    std::deque<std::pair<size_t, std::future<Result<Image>>>> m_readAhead;
    MediaTime m_lastFrameTime = MediaTime::invalid();
    size_t m_framesAdded = 0;   // main queue only
    std::atomic<size_t> m_unreadable{0};
    double m_frameDuration = 0;
    RawFrameSource m_rawFrames;
};
