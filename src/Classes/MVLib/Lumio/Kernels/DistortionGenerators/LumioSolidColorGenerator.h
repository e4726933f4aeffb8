#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// One colour everywhere. A new colour is drawn and delivered at once when an output size is known (forced, or
// from an input), and a target added late is handed the colour too.
class LumioSolidColorGenerator : public LumioFilter {
public:
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void setColor(const LumioVector4& color);
    const LumioVector4& color() const { return m_color.value(); }

    void forceProcessingAtSize(Size frameSize) override;
    void addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation) override;
    using LumioOutput::addTarget;

protected:
    LumioSolidColorGenerator();

private:
    bool hasOutputSize() const;
    void renderNow();

    LumioUniform<LumioVector4> m_color{*this, "color", {0, 0, 0.5f, 1}};
};
