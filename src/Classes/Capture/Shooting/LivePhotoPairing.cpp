/*
 * Keeps the two paths for each settings ID in m_pairs, and touches the map only on the serial
 * queue, so calls from any thread apply in the order they were queued. moveIfComplete moves the
 * movie once both paths are present and erases the entry after that one attempt. The destructor
 * flushes first, because the queued blocks capture this.
 */
#include "src/Classes/Capture/Shooting/LivePhotoPairing.h"

#include <fcntl.h>
#include <system_error>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

LivePhotoPairing::LivePhotoPairing() : m_queue(dispatch::SerialQueue::create("com.zentrix.livePhotoPairing")) {}

LivePhotoPairing::~LivePhotoPairing() { flush(); }

void LivePhotoPairing::photoStored(int64_t settingsID, std::filesystem::path livePhotoPath)
{
    m_queue->async([this, settingsID, path = std::move(livePhotoPath)] {
        m_pairs[settingsID].destination = path;
        moveIfComplete(settingsID);
    });
}

void LivePhotoPairing::movieFinished(int64_t settingsID, std::filesystem::path moviePath)
{
    m_queue->async([this, settingsID, path = std::move(moviePath)] {
        m_pairs[settingsID].movie = path;
        moveIfComplete(settingsID);
    });
}

void LivePhotoPairing::requestFailed(int64_t settingsID)
{
    m_queue->async([this, settingsID] {
        const auto found = m_pairs.find(settingsID);
        if (found == m_pairs.end())
            return;
        if (!found->second.movie.empty())
            (void)beneath::remove(found->second.movie);
        m_pairs.erase(found);
    });
}

void LivePhotoPairing::flush()
{
    // An empty synchronous block returns only after every block queued before it has run.
    m_queue->sync([] {});
}

void LivePhotoPairing::moveIfComplete(int64_t settingsID)
{
    // The entry was just made by the caller's operator[], so this lookup inserts nothing.
    const Pair& pair = m_pairs[settingsID];
    if (pair.destination.empty() || pair.movie.empty())
        return;
    // Moved as the file opened here (across volumes copied, then the original removed), never through a link.
    Result<files::FileDescriptor> opened = files::openWithoutFollowing(AT_FDCWD, pair.movie);
    Result<void> moved =
        opened ? files::moveOpenedFile(AT_FDCWD, pair.movie, *opened, pair.destination) : Result<void>(opened.error());
    if (moved && beneath::exists(pair.movie))
        (void)beneath::remove(pair.movie);
    if (!moved)
        zlog::warning("live-photo movie ", pair.movie.string(), " not moved to ", pair.destination.string(), ": ",
                      moved.error().message);
    // The entry is erased even when the move failed, leaving the movie file where it was.
    m_pairs.erase(settingsID);
}
