/*
 * Implements a crop kernel that draws the passthrough shader with texture coordinates chosen from
 * the crop region and the input rotation. Changing either recomputes those coordinates. The input
 * size it reports is the rotated input scaled by the region's size, and a full-frame region lets
 * frames pass through.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCropFilter.h"

#include "platform/foundation/Log.h"

namespace {

// Both ends are inclusive, so 0 and 1 are accepted.
bool inUnitRange(double value) { return value >= 0 && value <= 1; }

}

// The whole frame, which is also the only region for which canPassFrame is true.
LumioCropFilter::LumioCropFilter() : LumioCropFilter(Rect{0, 0, 1, 1}) {}

LumioCropFilter::LumioCropFilter(Rect region) : LumioFilter(kLumioPassthroughFragmentShaderString)
{
    setCropRegion(region);
}

// Each of the four values is tested against 0..1 on its own.
void LumioCropFilter::setCropRegion(Rect region)
{
    const bool valid = inUnitRange(region.origin.x) && inUnitRange(region.origin.y) && inUnitRange(region.size.width)
        && inUnitRange(region.size.height);
    ZASSERT(valid,
            "Invalid parameter not satisfying: newValue.origin.x >= 0 && newValue.origin.x <= 1 && "
            "newValue.origin.y >= 0 && newValue.origin.y <= 1 && newValue.size.width >= 0 && "
            "newValue.size.width <= 1 && newValue.size.height >= 0 && newValue.size.height <= 1");
    // A refused region leaves the previous region and coordinates in place.
    if (!valid)
        return;
    m_cropRegion = region;
    calculateCropTextureCoordinates();
}

// The table is indexed by the rotation mode. For the region (0.25, 0, 0.5, 1) under mode 0, the
// row is {0.25, 0, 0.75, 0, 0.25, 1, 0.75, 1}: the middle half of the width.
void LumioCropFilter::calculateCropTextureCoordinates()
{
    const GLfloat x = GLfloat(m_cropRegion.origin.x);
    const GLfloat y = GLfloat(m_cropRegion.origin.y);
    const GLfloat X = GLfloat(m_cropRegion.origin.x + m_cropRegion.size.width);
    const GLfloat Y = GLfloat(m_cropRegion.origin.y + m_cropRegion.size.height);
    // The four vertices in drawing order, for each rotation: the crop rectangle seen through that rotation.
    const GLfloat table[8][8] = {
        {x, y, X, y, x, Y, X, Y}, {Y, x, Y, X, y, x, y, X}, {y, 1 - x, y, 1 - X, Y, 1 - x, Y, 1 - X},
        {x, Y, X, Y, x, y, X, y}, {X, y, x, y, X, Y, x, Y}, {y, 1 - X, y, 1 - x, Y, 1 - X, Y, 1 - x},
        {Y, X, Y, x, y, X, y, x}, {X, Y, x, Y, X, y, x, y},
    };
    const int mode = int(m_inputRotation);
    // A mode outside the eight rows keeps the previous coordinates.
    if (mode < 0 || mode >= 8)
        return;
    std::copy(std::begin(table[mode]), std::end(table[mode]), m_cropTextureCoordinates);
}

void LumioCropFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    // The base call runs first so the table lookup uses the new rotation.
    LumioFilter::setInputRotation(rotation, textureIndex);
    calculateCropTextureCoordinates();
}

// The base class is not called here, because the size stored is the cropped one. A rotated input
// of 1000 × 800 with a region of 0.5 × 0.5 stores 500 × 400.
void LumioCropFilter::setInputSize(Size newSize, int textureIndex)
{
    if (m_preventRendering)
        return;
    const Size rotated = rotatedSize(newSize, textureIndex);
    const Size cropped{rotated.width * m_cropRegion.size.width, rotated.height * m_cropRegion.size.height};
    // An unchanged size keeps the existing framebuffer.
    if (cropped == m_inputTextureSize)
        return;
    m_inputTextureSize = cropped;
    // An empty size is stored but gets no framebuffer.
    if (!cropped.isEmpty())
        recreateFilterFBO();
}

void LumioCropFilter::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    // The retain count is set to the number of targets before the texture is handed on.
    m_outputTextureRetainCount = m_targets.size();
    // The frame is drawn to full-screen vertices, taking only the cropped part of the source
    // texture. The texture index is ignored.
    renderToTextureWithVertices(imageVertices(), m_cropTextureCoordinates, m_filterSourceTexture.name());
    informTargetsAboutNewFrameAtTime(frameTime);
}

bool LumioCropFilter::canPassFrame() { return m_cropRegion == Rect{0, 0, 1, 1}; }
