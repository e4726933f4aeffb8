#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// A region of the input (in 0..1 of its width and height, after its rotation) scaled to the whole output.
class LumioCropFilter : public LumioFilter {
public:
    // A region reaching outside 0..1 is refused (an assertion in debug builds, a log line otherwise).
    void setCropRegion(Rect region);
    Rect cropRegion() const { return m_cropRegion; }

    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    void setInputSize(Size newSize, int textureIndex) override;
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    bool canPassFrame() override;

protected:
    LumioCropFilter();
    explicit LumioCropFilter(Rect region);

private:
    void calculateCropTextureCoordinates();

    Rect m_cropRegion{0, 0, 1, 1};
    GLfloat m_cropTextureCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
};
