#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/gl/GLES2.h"

class GLProgram;
class LumioFilter;

// The step to the next input texel ("texWidth" = 1 / width, "texHeight" = 1 / height) for kernels that sample
// their neighbours in the input: recomputed when the input size changes, skipped for an empty size.
class LumioInputTexelStep {
public:
    void lookUpUniforms(const GLProgram& program);
    // After the filter has stored `current` as its input size.
    void inputSizeChanged(LumioFilter& filter, Size previous, Size current);

private:
    GLint m_texWidthUniform = -1;
    GLint m_texHeightUniform = -1;
};
