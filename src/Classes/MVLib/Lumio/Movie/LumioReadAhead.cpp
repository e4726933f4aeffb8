/*
 * Runs a reader thread, started in the constructor, that fills each track's queue up to its
 * capacity while consumers take samples out through next. One mutex guards both queues, the end
 * flags and the stop flag, and one condition variable wakes either side after any change. The
 * destructor raises the stop flag and joins the thread before the members it uses go away.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioReadAhead.h"

#include "platform/av/media/asset/AssetReaderTrackOutput.h"

LumioReadAhead::LumioReadAhead(std::shared_ptr<av::AssetReaderTrackOutput> video,
                               std::shared_ptr<av::AssetReaderTrackOutput> audio)
    : m_video{std::move(video), videoFramesAhead, {}, false},
      m_audio{std::move(audio), audioBuffersAhead, {}, false},
      m_thread([this] { read(); })
{
}

LumioReadAhead::~LumioReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::shared_ptr<av::SampleBuffer> LumioReadAhead::next(Track& track)
{
    std::unique_lock lock(m_mutex);
    if (!track.output)
        return nullptr;
    // Waits while the queue is empty and the track has not ended. A track that ended with samples
    // still queued hands those out first and answers null only afterwards.
    m_changed.wait(lock, [&] { return !track.ready.empty() || track.ended; });
    if (track.ready.empty())
        return nullptr;
    std::shared_ptr<av::SampleBuffer> sample = std::move(track.ready.front());
    track.ready.pop_front();
    // A freed slot can make the track want more, so the reader thread is woken.
    m_changed.notify_all();
    return sample;
}

LumioReadAhead::Track* LumioReadAhead::trackToRead()
{
    if (m_audio.wantsMore() && m_audio.ready.empty())
        return &m_audio;
    if (m_video.wantsMore())
        return &m_video;
    return m_audio.wantsMore() ? &m_audio : nullptr;
}

void LumioReadAhead::read()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        Track* track = trackToRead();
        if (!track) {
            m_changed.wait(lock);
            continue;
        }
        // Decoding runs without the lock, so consumers can take samples meanwhile.
        lock.unlock();
        std::shared_ptr<av::SampleBuffer> sample = track->output->copyNextSampleBuffer();
        lock.lock();
        if (sample)
            track->ready.push_back(std::move(sample));
        else
            track->ended = true;
        m_changed.notify_all();
    }
}
