#pragma once
#include <memory>

#include "platform/foundation/Geometry.h"
#include "platform/gl/GLES2.h"
#include "src/Classes/MVLib/Lumio/LumioRotationMode.h"

class GLProgram;
class LumioFilter;

// The step to the neighbouring texel ("texelWidth", "texelHeight") that the 3x3 and the cross texture-sampling
// filters hand their vertex shaders: one texel of the framebuffer unless a caller has set a step.
class LumioTexelSize {
public:
    void lookUpUniforms(const GLProgram& program);

    // On a new framebuffer: 1 / width and 1 / height (exchanged in the uniforms for a rotation that swaps the
    // axes) unless a caller has set a step. The values go through the filter's uniform table, so filters that
    // share the program keep their own.
    void setupForSize(LumioFilter& filter, Size filterFrameSize, LumioRotationMode inputRotation);
    void setTexelWidth(LumioFilter& filter, double texelWidth);
    void setTexelHeight(LumioFilter& filter, double texelHeight);

    double texelWidth() const { return m_texelWidth; }
    double texelHeight() const { return m_texelHeight; }
    bool hasOverriddenImageSizeFactor() const { return m_hasOverriddenImageSizeFactor; }

private:
    GLint m_texelWidthUniform = -1;
    GLint m_texelHeightUniform = -1;
    bool m_hasOverriddenImageSizeFactor = false;
    double m_texelWidth = 0;
    double m_texelHeight = 0;
};
