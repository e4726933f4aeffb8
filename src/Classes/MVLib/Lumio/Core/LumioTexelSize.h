#pragma once
#include "platform/foundation/Geometry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The step to the neighbouring texel ("texelWidth", "texelHeight") that the 3x3 and the cross texture-sampling
// filters hand their vertex shaders: one texel of the framebuffer unless a caller has set a step.
class LumioTexelSize {
public:
    explicit LumioTexelSize(LumioFilter& filter)
        : m_shaderTexelWidth(filter, "texelWidth"), m_shaderTexelHeight(filter, "texelHeight")
    {
    }

    // On a new framebuffer: 1 / width and 1 / height (exchanged in the uniforms for a rotation that swaps the
    // axes) unless a caller has set a step. The values go through the filter's uniform table, so filters that
    // share the program keep their own.
    void setupForSize(Size filterFrameSize, LumioRotationMode inputRotation);
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);

    double texelWidth() const { return m_texelWidth; }
    double texelHeight() const { return m_texelHeight; }
    bool hasOverriddenImageSizeFactor() const { return m_hasOverriddenImageSizeFactor; }

private:
    bool m_hasOverriddenImageSizeFactor = false;
    double m_texelWidth = 0;
    double m_texelHeight = 0;
    LumioUniform<GLfloat> m_shaderTexelWidth;
    LumioUniform<GLfloat> m_shaderTexelHeight;
};
