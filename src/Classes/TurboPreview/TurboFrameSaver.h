#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace av {
class Asset;
class AssetImageGenerator;
}
namespace ui {
class View;
}
class DoughnutProgressView;

// A Turbo recording as the frame saver reads it.
struct TurboBurst {
    std::filesystem::path moviePath;
    int64_t framesCount = 0;
    std::vector<ZTSubSessionInfo> subSessionInfos;
};

// Writes frames of a Turbo recording to the photo library as upright photos: one frame, with an alert once the
// library has answered, or a batch, one frame after another, under a progress ring that keeps touches away
// from the screen until the batch ends. Frames are 0-based movie frames. Each frame is handed to the library as made
// from itself (its index and its picture), and the library is asked for it so before each save, so that a save done
// again, in this process or after a kill and a restart, saves only the frames the library lacks, whatever became of
// the recording's record of them (PhotoLibraryRecord, written before each frame is handed over). A quit lets a batch
// finish for as long as the quit's allowance lets it, then gives up the rest, saying so. Main thread.
class TurboFrameSaver : public std::enable_shared_from_this<TurboFrameSaver> {
public:
    static std::shared_ptr<TurboFrameSaver> create();
    ~TurboFrameSaver();

    void saveFrame(const TurboBurst& burst, int64_t frameIndex);
    void saveFrames(const TurboBurst& burst, std::vector<int64_t> frameIndexes, std::shared_ptr<ui::View> host);
    // A batch, or the frame shown, is being saved: no other save starts meanwhile, so none hands the library a frame
    // it is being handed already.
    bool isSaving() const { return m_batch.has_value() || m_savingFrame; }
    const std::shared_ptr<DoughnutProgressView>& progressView() const { return m_progressView; }

    // The frame's picture turned as its sub-session was held; null when the movie has no picture for it.
    Image grabFrame(int64_t frameIndex);

private:
    struct Batch {
        std::vector<int64_t> frames;
        size_t next = 0;
        std::vector<int64_t> unreadable;
        size_t savedBefore = 0;   // frames the library held already, left alone
        std::weak_ptr<ui::View> host;
    };

    TurboFrameSaver() = default;
    void open(const TurboBurst& burst);
    void close();
    ImageOrientation orientationOfFrame(int64_t frameIndex);
    void saveToCameraRollNextFrame();
    void frameSaved(const Result<void>& result);
    void prepareProgressView(ui::View& host);
    // Removes the ring, gives touches back and tells how the batch went.
    void endBatch(const std::optional<Error>& failure);
    void finishBeforeQuit();

    TurboBurst m_burst;
    std::filesystem::path m_record;   // what the library was handed of the recording
    std::shared_ptr<av::Asset> m_asset;
    std::shared_ptr<av::AssetImageGenerator> m_generator;
    std::vector<MediaTime> m_frameTimes;                       // when each frame of the movie starts, in order
    std::optional<ZTSubSessionInfo> m_infoForLastSavedIndex;   // the sub-session of the frame grabbed last
    std::optional<Batch> m_batch;
    std::shared_ptr<DoughnutProgressView> m_progressView;
    std::optional<NotificationCenter::Token> m_quitObserver;
    bool m_savingFrame = false;   // the frame shown is with the library
    bool m_quitting = false;      // the process ends: no frame is handed on
};
