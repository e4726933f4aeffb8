#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/MediaType.h"

namespace av {

class CaptureConnection;
class CaptureSession;

// What a session delivers to: the photo output or the video-data output. The session makes and removes its
// connections as inputs and outputs come and go.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
public:
    virtual ~CaptureOutput() = default;

    std::vector<std::shared_ptr<CaptureConnection>> connections() const;
    std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType mediaType) const;
    std::shared_ptr<CaptureSession> session() const;

    // How a new video connection of this output is turned at first, and which media it takes.
    virtual VideoOrientation defaultVideoOrientation() const = 0;
    virtual bool acceptsMediaType(MediaType mediaType) const = 0;

private:
    friend class CaptureSession;
    void attach(std::weak_ptr<CaptureSession> session);
    void addConnection(std::shared_ptr<CaptureConnection> connection);
    void removeConnections(const std::vector<std::shared_ptr<CaptureConnection>>& gone);
    void detach();

    mutable std::mutex m_mutex;   // guards the two below
    std::weak_ptr<CaptureSession> m_session;
    std::vector<std::shared_ptr<CaptureConnection>> m_connections;
};

}
