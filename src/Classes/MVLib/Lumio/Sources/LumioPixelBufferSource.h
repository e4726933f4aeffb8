#pragma once
#include <filesystem>
#include <functional>
#include <mutex>

#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"

namespace av {
class Asset;
class PixelBuffer;
}

// Base of the sources that push a movie's decoded frames (BGRA pixel buffers of the media layer), made for a file
// or an asset: uploads a frame into the source's one frame texture and hands it to every target with its size and
// time.
class LumioPixelBufferSource : public LumioOutput {
public:
    bool runBenchmark() const { return m_runBenchmark; }
    void setRunBenchmark(bool benchmark) { m_runBenchmark = benchmark; }

    // The rotation that shows frames in an interface orientation: 2 (upside down) a half turn, 3 (landscape
    // left) a right turn, 4 (landscape right) a left turn, anything else none.
    static LumioRotationMode rotationForInterfaceOrientation(int64_t orientation);

    const std::filesystem::path& url() const { return m_url; }
    std::shared_ptr<av::Asset> asset() const;

protected:
    explicit LumioPixelBufferSource(std::filesystem::path url) : m_url(std::move(url)) {}
    explicit LumioPixelBufferSource(std::shared_ptr<av::Asset> asset) : m_asset(std::move(asset)) {}

    // Opens a new asset for the file, loads its tracks on a global queue and then, there, makes it the asset and
    // runs `then` (unless the source has gone).
    void loadAssetForURL(std::function<void()> then);
    void setAsset(std::shared_ptr<av::Asset> asset);

    // Every target gets the rotation at its texture index.
    void sendRotationToTargets(LumioRotationMode rotation);

    // On the processing queue.
    void processMovieFrame(const av::PixelBuffer& image, const MediaTime& frameTime);
    // The same from any thread, waiting; skipped when the source has gone.
    void processMovieFrameOnQueue(std::shared_ptr<av::PixelBuffer> image, const MediaTime& frameTime);

private:
    std::filesystem::path m_url;
    mutable std::mutex m_assetMutex;   // guards m_asset, set on the loading thread
    std::shared_ptr<av::Asset> m_asset;
    bool m_runBenchmark = false;
    GLTextureName m_frameTexture;   // processing queue
};
