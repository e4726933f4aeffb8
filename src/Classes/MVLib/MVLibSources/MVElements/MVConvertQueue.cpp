/*
 * Runs a list of jobs through converters one at a time on the main queue. start() subscribes to
 * the pause, resume and cancel notifications and calls processNext. After a short delay,
 * processNextDelayed takes the front job and builds its converter. After another delay,
 * startConvert checks free space and starts it. The converter reports back through
 * converterProgress and converterEnded, which schedule the next job. When the list is empty,
 * finish reports the overall result, and clear drops jobs, converter and subscriptions. Every step
 * is gated by m_canProcessNext. m_converterStarted and m_prevProcessed tell pause, resume and
 * cancel what the current job is doing.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConvertQueue.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPhotoConverter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVVideoConverter.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<MVConverter> defaultConverter(const MVConvertItem& item)
{
    if (item.itemType() == MVConvertItem::photoJob)
        return MVPhotoConverter::create();
    return MVVideoConverter::create();
}

Result<uint64_t> homeFreeSpace()
{
    Result<files::DiskSpace> space = files::diskSpace(paths::home());
    if (!space)
        return space.error();
    return space->available;
}

}

std::shared_ptr<MVConvertQueue> MVConvertQueue::create()
{
    return std::shared_ptr<MVConvertQueue>(new MVConvertQueue());
}

MVConvertQueue::MVConvertQueue() : m_converterFactory(defaultConverter), m_freeSpaceProvider(homeFreeSpace) {}

MVConvertQueue::~MVConvertQueue() { clear(); }

void MVConvertQueue::observe(const char* name, void (MVConvertQueue::*action)())
{
    // Held weakly so the notification center does not keep the queue alive. A notification that
    // arrives after the queue is gone does nothing.
    std::weak_ptr<MVConvertQueue> weak = weak_from_this();
    m_observers.push_back(
        NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak, action](const Notification&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        }));
}

void MVConvertQueue::start()
{
    // Subscribes only when there are no tokens, so calling start() again does not deliver each
    // notification twice. After finish has cleared the tokens, a new start subscribes again.
    if (m_observers.empty()) {
        observe(pauseNotification, &MVConvertQueue::pause);
        observe(resumeNotification, &MVConvertQueue::resume);
        observe(cancelNotification, &MVConvertQueue::cancel);
    }
    m_canProcessNext = true;
    report(0);
    processNext();
}

void MVConvertQueue::processNext()
{
    if (!m_canProcessNext)
        return;
    std::weak_ptr<MVConvertQueue> weak = weak_from_this();
    dispatch::mainQueue().after(stepDelay, [weak] {
        if (auto self = weak.lock())
            self->processNextDelayed();
    });
}

void MVConvertQueue::processNextDelayed()
{
    // A pause or cancel that came during the delay holds the next job back, and a second step scheduled by a
    // quick pause and resume finds the job already running.
    if (!m_canProcessNext || m_converter)
        return;
    // From here until converterEnded, resume restarts or resumes this job instead of scheduling
    // another one.
    m_prevProcessed = false;
    if (m_convertItems.empty()) {
        report(1.0f);
        finish(m_anyJobFailed ? endedWithFailedJobs : endedAllDone);
        return;
    }
    // With 2 jobs done and 3 waiting, this reports 2 / 5 = 0.4 just before the third job is taken.
    report(float(m_convertedItems.size()) / float(m_convertedItems.size() + m_convertItems.size()));
    std::shared_ptr<MVConvertItem> item = m_convertItems.front();
    m_convertItems.erase(m_convertItems.begin());
    m_convertedItems.push_back(item);

    // The queue owns the converter, and the converter reaches the queue only through a weak
    // delegate.
    m_converter = m_converterFactory(*item);
    m_converter->setDelegate(weak_from_this());
    m_converter->setConvertItem(item);
    FilterManager& catalogue = FilterManager::instance();
    m_converter->setFilter(item->filterItem() ? catalogue.filterForFilterItem(*item->filterItem())
                                              : catalogue.clearFilter());

    if (auto listener = delegate())
        listener->convertQueueItemProcessStarted(*this, *item);
    std::weak_ptr<MVConvertQueue> weak = weak_from_this();
    dispatch::mainQueue().after(stepDelay, [weak] {
        if (auto self = weak.lock())
            self->startConvert();
    });
}

void MVConvertQueue::startConvert()
{
    // A pause or cancel between the job's preparation and its start holds the start: resume() gives it.
    if (!m_converter || m_converterStarted || !m_canProcessNext)
        return;
    // A size that cannot be read counts as 0, so the job then needs only some free space to be
    // known.
    const Result<uint64_t> size = files::fileSize(m_converter->convertItem()->sourceURL());
    if (haveSpaceForFileWithSize(size.valueOr(0))) {
        m_converterStarted = true;
        m_converter->start();
        return;
    }
    Utils::showOKAlert(localized(noSpaceAlertTitle), "");
    // Running out of space ends the whole queue; finish drops the jobs that are still waiting.
    finish(endedNoSpace);
}

bool MVConvertQueue::haveSpaceForFileWithSize(uint64_t size) const
{
    Result<uint64_t> free = m_freeSpaceProvider();
    if (!free) {
        zlog::warning("The free space for a conversion is unknown: ", free.error().message);
        return false;
    }
    // Strictly greater, so a 100-byte source with exactly 100 bytes free is refused.
    return *free > size;
}

void MVConvertQueue::converterProgress(MVConverter& converter, float fraction)
{
    if (&converter != m_converter.get())
        return;
    const size_t jobs = m_convertedItems.size() + m_convertItems.size();
    // The running job is already in m_convertedItems, hence the minus one. For the second of four
    // jobs at half done: (1 + 0.5) / 4 = 0.375.
    report((float(m_convertedItems.size() - 1) + fraction) / float(jobs));
}

void MVConvertQueue::converterEnded(MVConverter& converter, int result)
{
    if (&converter != m_converter.get())
        return;
    m_prevProcessed = true;
    m_converterStarted = false;
    if (result != 0)
        m_anyJobFailed = true;
    // Held for the call: the delegate may let go of the queue when it hears the job ended.
    std::shared_ptr<MVConvertQueue> self = shared_from_this();
    // Moved out so that m_converter is null when the delegate and processNext run.
    // processNextDelayed takes the next job only when m_converter is null.
    std::shared_ptr<MVConverter> ended = std::move(m_converter);
    if (auto listener = delegate())
        listener->convertQueueItemProcessEnded(*this, *ended->convertItem(), result);
    processNext();
    // The converter is still inside its call to us: it goes once that call has returned.
    dispatch::mainQueue().async([ended] {});
}

void MVConvertQueue::pause()
{
    m_canProcessNext = false;
    // A converter that was prepared but not started has nothing to pause. startConvert's check of
    // m_canProcessNext holds it back instead.
    if (m_converterStarted)
        m_converter->pause();
}

void MVConvertQueue::resume()
{
    m_canProcessNext = true;
    // If the last job ended, the next one is scheduled. If a job is running, its converter is
    // resumed. Otherwise a prepared job whose start was held back starts now.
    if (m_prevProcessed)
        processNext();
    else if (m_converterStarted)
        m_converter->resume();
    else
        startConvert();
}

void MVConvertQueue::cancel()
{
    m_canProcessNext = false;
    if (m_converterStarted)
        m_converter->cancel();
    else if (m_converter)
        converterEnded(*m_converter, 2);   // a converter that never started has nothing to stop or report
}

void MVConvertQueue::finish(int result)
{
    // Kept alive because the delegate may let go of the queue inside convertQueueEnded.
    std::shared_ptr<MVConvertQueue> self = shared_from_this();
    m_canProcessNext = false;
    // Cleared before the delegate hears the result, so it sees an empty queue with no converter or
    // subscriptions.
    clear();
    if (auto listener = delegate())
        listener->convertQueueEnded(*this, result);
}

void MVConvertQueue::clear()
{
    m_convertItems.clear();
    m_convertedItems.clear();
    // Once detached, a converter that outlives this call can no longer report to the queue.
    if (m_converter)
        m_converter->setDelegate({});
    m_converter.reset();
    m_converterStarted = false;
    for (NotificationCenter::Token token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
}

void MVConvertQueue::report(float progress)
{
    if (auto listener = delegate())
        listener->convertQueueProgress(*this, progress);
}

std::optional<fs::path> MVConvertQueue::realFileURLFrom(const fs::path& url)
{
    std::error_code error;
    // symlink_status does not follow the link. A path that cannot be examined does not count as a
    // link, so it comes back unchanged.
    if (!fs::is_symlink(fs::symlink_status(url, error)))
        return url;
    const fs::path destination = fs::read_symlink(url, error);
    if (error) {
        zlog::warning("The link ", url.string(), " cannot be read: ", error.message());
        return std::nullopt;
    }
    // A relative target is joined to the link's folder. An absolute target replaces the whole
    // path, because operator/ with an absolute right side returns that side. canonical fails when
    // the target does not exist.
    const fs::path real = fs::canonical(url.parent_path() / destination, error);
    if (error) {
        zlog::warning("The link ", url.string(), " points at ", destination.string(),
                      ", which cannot be resolved: ", error.message());
        return std::nullopt;
    }
    // The home is made canonical too, so both paths are compared with their links resolved.
    const fs::path home = fs::canonical(paths::home(), error);
    if (error || !files::isStrictlyInside(real, home)) {
        zlog::warning("The link ", url.string(), " points at ", real.string(),
                      ", outside the application's home; it is not followed");
        return std::nullopt;
    }
    return real;
}
