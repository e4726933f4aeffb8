/*
 * Keeps an output's connections and a weak link to the session that owns it, with every access
 * under m_mutex. Only CaptureSession, as a friend, attaches, connects, disconnects and detaches an
 * output. The getters return copies, so callers can iterate without the lock.
 */
#include "platform/av/capture/CaptureOutput.h"

#include <algorithm>

#include "platform/av/capture/CaptureConnection.h"

namespace av {

std::vector<std::shared_ptr<CaptureConnection>> CaptureOutput::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

std::shared_ptr<CaptureConnection> CaptureOutput::connectionWithMediaType(MediaType mediaType) const
{
    std::lock_guard lock(m_mutex);
    // Returns the first connection of that medium, or null.
    for (const auto& connection : m_connections)
        if (connection->mediaType() == mediaType)
            return connection;
    return nullptr;
}

std::shared_ptr<CaptureSession> CaptureOutput::session() const
{
    std::lock_guard lock(m_mutex);
    // Null once the session has been destroyed or has detached this output.
    return m_session.lock();
}

void CaptureOutput::attach(std::weak_ptr<CaptureSession> session)
{
    std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

void CaptureOutput::addConnection(std::shared_ptr<CaptureConnection> connection)
{
    std::lock_guard lock(m_mutex);
    m_connections.push_back(std::move(connection));
}

void CaptureOutput::removeConnections(const std::vector<std::shared_ptr<CaptureConnection>>& gone)
{
    std::lock_guard lock(m_mutex);
    // Removes every connection that appears in gone; entries not held here are ignored.
    std::erase_if(m_connections, [&](const auto& connection) {
        return std::find(gone.begin(), gone.end(), connection) != gone.end();
    });
}

void CaptureOutput::detach()
{
    std::lock_guard lock(m_mutex);
    m_session.reset();
    m_connections.clear();
}

}
