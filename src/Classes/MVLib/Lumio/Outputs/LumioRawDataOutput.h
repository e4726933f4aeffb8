#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gl/GLTextureView.h"
#include "src/Classes/MVLib/Lumio/Core/LumioSinkInput.h"

class LumioOffscreenDrawing;

// A target that draws its input at a fixed size and hands out the bytes: BGRA when asked, else RGBA, in rows of
// bytesPerRowInOutput() (aligned to 64 bytes, as pixel buffers are). Reads run on the processing queue.
class LumioRawDataOutput : public LumioSinkInput, public std::enable_shared_from_this<LumioRawDataOutput> {
public:
    using Color = std::array<uint8_t, 4>;   // red, green, blue, alpha

    ~LumioRawDataOutput() override;

    // The last input frame drawn at the output's size (drawn anew on every call).
    const uint8_t* rawBytesForImage();
    size_t bytesPerRowInOutput() const { return m_bytesPerRow; }
    // The colour at a point, y counted from the bottom row.
    Color colorAtLocation(Point location);
    Size imageSize() const { return m_imageSize; }

    void setNewFrameAvailableBlock(std::function<void()> block) { m_newFrameAvailableBlock = std::move(block); }

    // LumioInput.
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int) override { m_inputTextureForDisplay = GLTextureView(texture); }
    void setInputRotation(LumioRotationMode rotation, int) override { m_inputRotation = rotation; }
    Size maximumOutputSize() override { return m_imageSize; }

protected:
    LumioRawDataOutput(Size imageSize, bool resultsInBGRAFormat);

private:
    Size m_imageSize;
    bool m_outputBGRA;
    size_t m_bytesPerRow;
    std::function<void()> m_newFrameAvailableBlock;
    // Processing queue.
    std::unique_ptr<LumioOffscreenDrawing> m_drawing;
    std::vector<uint8_t> m_bytes;
    GLTextureView m_inputTextureForDisplay;                // the source's output, borrowed
    LumioRotationMode m_inputRotation = LumioNoRotation;   // kept, not applied
};
