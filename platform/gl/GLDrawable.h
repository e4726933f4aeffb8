#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/graphics/Image.h"

// The drawable layer of an on-screen GL view: it gives a renderbuffer its pixel size and keeps the frame last
// presented into it, so that the view toolkit can draw what the view shows. Thread-safe: the GL side presents on
// its own thread while the toolkit reads on the main thread.
class GLDrawable {
public:
    // RGBA8, straight alpha, top row first.
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // Bounds times content scale, set by the view that owns the drawable.
    void setPixelSize(int width, int height);
    int pixelWidth() const;
    int pixelHeight() const;

    void setOpaque(bool opaque);
    bool isOpaque() const;

    // The frame of the last present; empty before the first.
    Frame presentedFrame() const;
    uint64_t presentCount() const;
    // The presented frame as an image of scale `scale` (a null image before the first present).
    Image presentedImage(double scale = 1) const;

    // Runs on the presenting thread after each present (the toolkit schedules a redraw from it).
    void setPresentHandler(std::function<void()> handler);

private:
    friend class GLContext;
    void present(Frame frame);

    mutable std::mutex m_mutex;   // guards every field
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    bool m_opaque = true;
    Frame m_presented;
    uint64_t m_presentCount = 0;
    std::function<void()> m_presentHandler;
};
