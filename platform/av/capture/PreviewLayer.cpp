/*
 * Keeps a preview layer's state under one mutex and answers geometry questions from it. The
 * picture's size comes from the last sensor frame, else from the connection device's active
 * format, else 4 x 3, and is then turned by the connection's orientation. The gravity places that
 * picture in the layer's bounds, and the point conversions map through that rectangle and the
 * orientation's unit-square transform. Frames pushed through showFrame coalesce into at most one
 * queued main-queue call of the frame handler. Changing the session clears the connection and last
 * frame, and moves the layer from the old session to the new one.
 */
#include "platform/av/capture/PreviewLayer.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/FrameOrientation.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

std::string videoGravityName(VideoGravity gravity)
{
    switch (gravity) {
    case VideoGravity::Resize: return "AVLayerVideoGravityResize";
    case VideoGravity::ResizeAspect: return "AVLayerVideoGravityResizeAspect";
    case VideoGravity::ResizeAspectFill: return "AVLayerVideoGravityResizeAspectFill";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::shared_ptr<PreviewLayer> PreviewLayer::layerWithSession(std::shared_ptr<CaptureSession> session)
{
    // The layer must already be owned by a shared_ptr before setSession, because setSession calls
    // shared_from_this.
    std::shared_ptr<PreviewLayer> layer(new PreviewLayer());
    layer->setSession(std::move(session));
    return layer;
}

PreviewLayer::~PreviewLayer()
{
    // The raw pointer is passed because shared_from_this no longer works once destruction has
    // begun.
    if (m_session)
        m_session->detachPreviewLayer(this);
}

std::shared_ptr<CaptureSession> PreviewLayer::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

void PreviewLayer::setSession(std::shared_ptr<CaptureSession> session)
{
    std::shared_ptr<CaptureSession> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_session, session);
        // The connection and last frame belong to the old session; until the new one supplies
        // them, the shown size falls back to 4 x 3.
        m_connection.reset();
        m_sensorFrame.reset();
    }
    // Both session calls are made after the lock is released, so the layer's mutex is never held
    // while calling into a session.
    if (old)
        old->detachPreviewLayer(this);
    if (session)
        session->attachPreviewLayer(shared_from_this());
}

std::shared_ptr<CaptureConnection> PreviewLayer::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

void PreviewLayer::setConnection(std::shared_ptr<CaptureConnection> connection)
{
    std::lock_guard lock(m_mutex);
    m_connection = std::move(connection);
}

VideoGravity PreviewLayer::videoGravity() const
{
    std::lock_guard lock(m_mutex);
    return m_gravity;
}

void PreviewLayer::setVideoGravity(VideoGravity gravity)
{
    std::lock_guard lock(m_mutex);
    m_gravity = gravity;
}

Rect PreviewLayer::frame() const
{
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void PreviewLayer::setFrame(const Rect& frame)
{
    std::lock_guard lock(m_mutex);
    m_frame = frame;
}

Size PreviewLayer::shownPictureSize() const
{
    // The connection and frame are copied under the lock, and the device and format queries run
    // outside it.
    std::shared_ptr<CaptureConnection> connection;
    std::shared_ptr<const PixelBuffer> sensorFrame;
    {
        std::lock_guard lock(m_mutex);
        connection = m_connection;
        sensorFrame = m_sensorFrame;
    }
    Size size{4, 3};
    if (sensorFrame) {
        size = {double(sensorFrame->width()), double(sensorFrame->height())};
    } else if (connection) {
        if (auto format = connection->device()->activeFormat())
            size = {double(format->dimensions().width), double(format->dimensions().height)};
    }
    // With no connection, the picture is taken as turned Right. When that orientation swaps axes,
    // a 4 x 3 size becomes 3 x 4.
    ImageOrientation orientation = connection ? connection->frameOrientation() : ImageOrientation::Right;
    return orientationSwapsAxes(orientation) ? Size{size.height, size.width} : size;
}

Rect PreviewLayer::pictureRect() const
{
    Size picture = shownPictureSize();
    Rect bounds = this->bounds();
    switch (videoGravity()) {
    case VideoGravity::Resize: return bounds;
    case VideoGravity::ResizeAspect: return rectWithAspectRatioInsideRect(picture, bounds);
    case VideoGravity::ResizeAspectFill: return rectWithAspectRatioFillingRect(picture, bounds);
    }
    return bounds;
}

Point PreviewLayer::captureDevicePointOfInterestForPoint(Point layerPoint) const
{
    Rect picture = pictureRect();
    // A zero-size picture rectangle, such as from a layer with no frame set, gives the centre
    // instead of dividing by zero.
    if (picture.isEmpty())
        return {0.5, 0.5};
    // Normalised within the picture: a picture at x 0 and 300 wide maps a layer x of 150 to 0.5.
    // Points outside the picture give values outside 0 to 1, which are not clamped.
    Point shown{(layerPoint.x - picture.x()) / picture.width(), (layerPoint.y - picture.y()) / picture.height()};
    auto connection = this->connection();
    ImageOrientation orientation = connection ? connection->frameOrientation() : ImageOrientation::Right;
    // On a unit square the shown-to-stored map takes the shown picture's unit square to the sensor's.
    return displayToStoredTransform(orientation, 1, 1).apply(shown);
}

Point PreviewLayer::pointForCaptureDevicePointOfInterest(Point pointOfInterest) const
{
    Rect picture = pictureRect();
    auto connection = this->connection();
    ImageOrientation orientation = connection ? connection->frameOrientation() : ImageOrientation::Right;
    // Uses the inverse of the transform used above, so the two conversions round-trip whenever the
    // picture rectangle is not empty.
    Point shown = displayToStoredTransform(orientation, 1, 1).inverted().apply(pointOfInterest);
    return {picture.x() + shown.x * picture.width(), picture.y() + shown.y * picture.height()};
}

std::shared_ptr<const PixelBuffer> PreviewLayer::currentSensorFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_sensorFrame;
}

std::shared_ptr<PixelBuffer> PreviewLayer::currentFrame() const
{
    auto frame = currentSensorFrame();
    auto connection = this->connection();
    if (!frame || !connection)
        return nullptr;
    // A new oriented copy is made on each call; the result is null until both a frame and a
    // connection exist.
    return orientedCopy(*frame, connection->frameOrientation());
}

MediaTime PreviewLayer::currentFrameTime() const
{
    std::lock_guard lock(m_mutex);
    return m_frameTime;
}

int64_t PreviewLayer::framesShown() const
{
    std::lock_guard lock(m_mutex);
    return m_framesShown;
}

void PreviewLayer::setFrameHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_frameHandler = std::move(handler);
}

void PreviewLayer::showFrame(std::shared_ptr<const PixelBuffer> frame, MediaTime presentationTime)
{
    {
        std::lock_guard lock(m_mutex);
        m_sensorFrame = std::move(frame);
        m_frameTime = presentationTime;
        ++m_framesShown;
        // One redraw at a time: frames that come while one is queued are shown by it.
        if (!m_frameHandler || m_handlerPending)
            return;
        m_handlerPending = true;
    }
    // Holding only a weak pointer means a queued redraw does not keep the layer alive; if the
    // layer is gone, the call is dropped.
    std::weak_ptr<PreviewLayer> weak = weak_from_this();
    dispatch::mainQueue().async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        std::function<void()> handler;
        {
            std::lock_guard lock(self->m_mutex);
            // The pending flag is cleared before the handler runs, so a frame arriving during the
            // handler schedules another call.
            self->m_handlerPending = false;
            handler = self->m_frameHandler;
        }
        if (handler)
            handler();
    });
}

}
