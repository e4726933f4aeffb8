/*
 * Makes still pictures of an asset's first video track. The decoder opened on the first request is
 * kept and reused under the mutex. The frame found for the requested time is scaled straight into
 * a BGRA buffer that fits the maximum size. When asked, that buffer is then turned upright by
 * applyTransform, which copies pixels by nearest neighbour and handles only quarter turns and
 * mirrorings.
 */
#include "platform/av/media/asset/AssetImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace av {

namespace {

// True for a swap of the axes, with or without a mirroring: zeros on the diagonal and ±1 off it.
bool isQuarterTurn(const AffineTransform& t)
{
    return t.a == 0 && t.d == 0 && std::abs(t.b) == 1 && std::abs(t.c) == 1;
}
bool isAxisAligned(const AffineTransform& t)
{
    bool straight = t.b == 0 && t.c == 0 && std::abs(t.a) == 1 && std::abs(t.d) == 1;
    return straight || isQuarterTurn(t);
}

}

std::shared_ptr<PixelBuffer> applyTransform(const PixelBuffer& image, const AffineTransform& transform)
{
    AffineTransform t{transform.a, transform.b, transform.c, transform.d, 0, 0};
    if (!isAxisAligned(t) || image.pixelFormat() != PixelFormat::BGRA32)
        return nullptr;
    int width = image.width(), height = image.height();
    bool turned = isQuarterTurn(t);
    int outWidth = turned ? height : width, outHeight = turned ? width : height;
    auto result = PixelBuffer::create(outWidth, outHeight, PixelFormat::BGRA32);
    // Pixel centres map through the transform; the result is moved so that it starts at (0, 0).
    Rect box = t.apply(Rect{0, 0, double(width), double(height)});
    AffineTransform inverse = t.inverted();
    for (int y = 0; y < outHeight; ++y) {
        uint8_t* row = result->baseAddress() + y * result->bytesPerRow();
        for (int x = 0; x < outWidth; ++x) {
            // With a horizontal mirroring (a = -1, d = 1) the bounds start at x = -width, so
            // output column 0 samples at -width + 0.5, which the inverse sends to width - 0.5,
            // that is column width - 1; the clamps keep rounding at the edges inside the picture.
            Point source = inverse.apply(Point{x + 0.5 + box.x(), y + 0.5 + box.y()});
            int sx = std::clamp(int(std::floor(source.x)), 0, width - 1);
            int sy = std::clamp(int(std::floor(source.y)), 0, height - 1);
            std::memcpy(row + x * 4, image.baseAddress() + sy * image.bytesPerRow() + sx * 4, 4);
        }
    }
    return result;
}

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::create(std::shared_ptr<Asset> asset)
{
    if (!asset)
        return nullptr;
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

AssetImageGenerator::AssetImageGenerator(std::shared_ptr<Asset> asset) : m_asset(std::move(asset)) {}

AssetImageGenerator::~AssetImageGenerator() = default;

Result<AssetImageGenerator::Image> AssetImageGenerator::copyImageAtTime(const MediaTime& requestedTime)
{
    auto tracks = m_asset->tracksWithMediaType(MediaType::Video);
    if (tracks.empty())
        return m_asset->statusOfTracks() == Asset::LoadStatus::Failed ? m_asset->loadError()
                                                                      : makeError("the movie has no video track");
    const AssetTrack& track = *tracks.front();
    std::lock_guard lock(m_mutex);
    if (!m_decoder) {
        auto decoder = VideoFrameDecoder::open(m_asset->path(), track.streamIndex());
        if (!decoder)
            return decoder.error();
        m_decoder = std::move(*decoder);
    }
    auto found = m_decoder->frameAt(requestedTime, m_toleranceBefore, m_toleranceAfter);
    if (!found)
        return found.error();
    const AVFrame& frame = *found->frame;

    AffineTransform transform = m_appliesPreferredTrackTransform ? track.preferredTransform() : AffineTransform{};
    bool turned = isQuarterTurn(transform);
    // The limit is checked against the picture as shown, with sides swapped for a quarter turn,
    // but the buffer keeps the frame's own orientation and scale never exceeds 1: a 1920x1080
    // frame turned a quarter with a 540x540 limit gets min(1, 540/1080, 540/1920) = 0.28125, a
    // 540x304 buffer that the turn makes 304x540.
    double shownWidth = turned ? frame.height : frame.width, shownHeight = turned ? frame.width : frame.height;
    double scale = 1;
    if (!m_maximumSize.isEmpty())
        scale = std::min({1.0, m_maximumSize.width / shownWidth, m_maximumSize.height / shownHeight});
    int width = std::max(1, int(std::lround(frame.width * scale)));
    int height = std::max(1, int(std::lround(frame.height * scale)));
    auto image = PixelBuffer::create(width, height, PixelFormat::BGRA32);
    if (auto scaled = m_scaler.scale(frame, *image); !scaled)
        return scaled.error();
    if (m_appliesPreferredTrackTransform && !transform.isIdentity()) {
        // A transform that is not axis-aligned gives null here, and the picture is returned
        // unturned.
        if (auto turnedImage = applyTransform(*image, transform))
            image = std::move(turnedImage);
    }
    return Image{std::move(image), found->time};
}

}
