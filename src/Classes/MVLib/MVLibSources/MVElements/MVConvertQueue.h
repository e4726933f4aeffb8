#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConverter.h"

class MVConvertQueue;

// What the owner of a conversion queue hears.
class MVConvertQueueDelegate {
public:
    virtual ~MVConvertQueueDelegate() = default;
    // One of MVConvertQueue's ended... results.
    virtual void convertQueueEnded(MVConvertQueue&, int /*result*/) {}
    // The overall fraction 0..1: (index of the running job + its own fraction) / number of jobs.
    virtual void convertQueueProgress(MVConvertQueue&, float /*fraction*/) {}
    virtual void convertQueueItemProcessStarted(MVConvertQueue&, MVConvertItem&) {}
    // The job's own result: 0 done, 1 failed, 2 cancelled.
    virtual void convertQueueItemProcessEnded(MVConvertQueue&, MVConvertItem&, int /*result*/) {}
};

// Runs conversion jobs one after another on the main run loop, each through a new photo or movie converter with
// the filter of its catalogue item, and reports overall progress and each job's start and end. Pause, resume and
// cancel come as notifications while it runs. A job whose source is not smaller than the free space ends the
// queue. Main thread only.
class MVConvertQueue : public MVConverterDelegate, public std::enable_shared_from_this<MVConvertQueue> {
public:
    static constexpr const char* pauseNotification = "MVPauseActivityNotification";
    static constexpr const char* resumeNotification = "MVResumeActivityNotification";
    static constexpr const char* cancelNotification = "MVCancelActivityNotification";
    static constexpr const char* noSpaceAlertTitle = "Not enough space on device to convert video";

    static constexpr int endedAllDone = 0;
    static constexpr int endedNoSpace = 1;
    // Every job ran, but at least one failed or was cancelled.
    static constexpr int endedWithFailedJobs = 2;

    // The delay before a job is prepared, and again before its converter starts.
    static constexpr double stepDelay = 0.01;

    using ConverterFactory = std::function<std::shared_ptr<MVConverter>(const MVConvertItem&)>;
    using FreeSpaceProvider = std::function<Result<uint64_t>()>;

    static std::shared_ptr<MVConvertQueue> create();
    ~MVConvertQueue() override;
    MVConvertQueue(const MVConvertQueue&) = delete;
    MVConvertQueue& operator=(const MVConvertQueue&) = delete;

    std::shared_ptr<MVConvertQueueDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MVConvertQueueDelegate> delegate) { m_delegate = std::move(delegate); }

    // The jobs still waiting, in order; the owner fills this before start().
    std::vector<std::shared_ptr<MVConvertItem>>& convertItems() { return m_convertItems; }
    // The jobs already begun, in order.
    const std::vector<std::shared_ptr<MVConvertItem>>& convertedItems() const { return m_convertedItems; }
    const std::shared_ptr<MVConverter>& converter() const { return m_converter; }

    // By default a photo job gets a photo converter and any other job a movie converter.
    void setConverterFactory(ConverterFactory factory) { m_converterFactory = std::move(factory); }
    // By default the space an unprivileged process may still write on the home's volume.
    void setFreeSpaceProvider(FreeSpaceProvider provider) { m_freeSpaceProvider = std::move(provider); }

    void start();
    void pause();
    void resume();
    void cancel();

    // True when the free space is greater than `size` bytes; free space that cannot be read counts as none.
    bool haveSpaceForFileWithSize(uint64_t size) const;

    // The file a symbolic link points at, resolved from the link's folder with every link on the way followed,
    // and only when it lies inside the application's home; none (with a log line) for a target outside it or one
    // that does not exist. A path that is not a link comes back as it is.
    static std::optional<std::filesystem::path> realFileURLFrom(const std::filesystem::path& url);

    void converterProgress(MVConverter& converter, float fraction) override;
    void converterEnded(MVConverter& converter, int result) override;

private:
    MVConvertQueue();
    void processNext();
    void processNextDelayed();
    void startConvert();
    void finish(int result);
    void clear();
    void report(float progress);
    void observe(const char* name, void (MVConvertQueue::*action)());

    std::shared_ptr<MVConverter> m_converter;           // the running job's converter, null between jobs
    std::weak_ptr<MVConvertQueueDelegate> m_delegate;   // not retained
    std::vector<std::shared_ptr<MVConvertItem>> m_convertItems;
    std::vector<std::shared_ptr<MVConvertItem>> m_convertedItems;
    bool m_canProcessNext = false;
    bool m_prevProcessed = true;       // no job is running
    bool m_converterStarted = false;   // the running job's converter was sent start()
    bool m_anyJobFailed = false;
    std::vector<NotificationCenter::Token> m_observers;
    ConverterFactory m_converterFactory;
    FreeSpaceProvider m_freeSpaceProvider;
};
