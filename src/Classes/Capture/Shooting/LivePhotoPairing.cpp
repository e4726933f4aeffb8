#include "src/Classes/Capture/Shooting/LivePhotoPairing.h"

#include <system_error>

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
        std::error_code error;
        if (!found->second.movie.empty())
            std::filesystem::remove(found->second.movie, error);
        m_pairs.erase(found);
    });
}

void LivePhotoPairing::flush()
{
    m_queue->sync([] {});
}

void LivePhotoPairing::moveIfComplete(int64_t settingsID)
{
    const Pair& pair = m_pairs[settingsID];
    if (pair.destination.empty() || pair.movie.empty())
        return;
    std::error_code error;
    std::filesystem::rename(pair.movie, pair.destination, error);
    if (error) {
        // Across volumes a rename fails: copy, then remove the original.
        std::filesystem::copy_file(pair.movie, pair.destination, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (!error)
            std::filesystem::remove(pair.movie, error);
        else
            zlog::warning("live-photo movie ", pair.movie.string(), " not moved to ", pair.destination.string(), ": ",
                          error.message());
    }
    m_pairs.erase(settingsID);
}
