/*
 * Implements the drawable's accessors and its present. Each one holds the one mutex, so the
 * presenting GL thread and the toolkit's reading thread never see half-written values. GLContext
 * hands each finished frame to present, which stores the frame, counts it and then calls the
 * handler.
 */
#include "platform/gl/GLDrawable.h"

void GLDrawable::setPixelSize(int width, int height)
{
    std::lock_guard lock(m_mutex);
    // Negative sizes clamp to zero, so setting -3 by 10 reports 0 by 10.
    m_pixelWidth = width > 0 ? width : 0;
    m_pixelHeight = height > 0 ? height : 0;
}

int GLDrawable::pixelWidth() const
{
    std::lock_guard lock(m_mutex);
    return m_pixelWidth;
}

int GLDrawable::pixelHeight() const
{
    std::lock_guard lock(m_mutex);
    return m_pixelHeight;
}

void GLDrawable::setOpaque(bool opaque)
{
    std::lock_guard lock(m_mutex);
    m_opaque = opaque;
}

bool GLDrawable::isOpaque() const
{
    std::lock_guard lock(m_mutex);
    return m_opaque;
}

GLDrawable::Frame GLDrawable::presentedFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_presented;
}

uint64_t GLDrawable::presentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_presentCount;
}

Image GLDrawable::presentedImage(double scale) const
{
    std::lock_guard lock(m_mutex);
    if (m_presented.width <= 0 || m_presented.height <= 0)
        return {};
    Bitmap bitmap = Bitmap::uninitialised(m_presented.width, m_presented.height);
    // The pixels are copied while the lock is held, so a present on the GL thread cannot swap the
    // frame out halfway through the copy.
    bitmap.pixels.assign(m_presented.rgba.begin(), m_presented.rgba.end());
    return Image(std::move(bitmap), ImageOrientation::Up, scale);
}

void GLDrawable::setPresentHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_presentHandler = std::move(handler);
}

void GLDrawable::present(Frame frame)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        m_presented = std::move(frame);
        ++m_presentCount;
        // The handler is copied under the lock and called after the lock is released, so a handler
        // that reads this drawable does not block on the mutex it would otherwise still hold.
        handler = m_presentHandler;
    }
    if (handler)
        handler();
}
