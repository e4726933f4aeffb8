#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Luminance in all three channels, alpha kept. While its source says the input is already monochrome it draws
// nothing and hands its input on as its output.
class LumioGrayscaleFilter : public LumioFilter {
public:
    bool wantsMonochromeInput() override { return true; }
    bool providesMonochromeOutput() override { return true; }
    GLuint textureForOutput() const override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;

protected:
    LumioGrayscaleFilter();

private:
    void handInputOnAtTime(const MediaTime& frameTime);
};
