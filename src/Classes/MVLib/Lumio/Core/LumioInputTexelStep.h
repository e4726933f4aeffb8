#pragma once
#include "platform/foundation/Geometry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The step to the next input texel ("texWidth" = 1 / width, "texHeight" = 1 / height) for kernels that sample
// their neighbours in the input: recomputed when the input size changes, skipped for an empty size.
class LumioInputTexelStep {
public:
    explicit LumioInputTexelStep(LumioFilter& filter) : m_texWidth(filter, "texWidth"), m_texHeight(filter, "texHeight")
    {
    }
    // After the filter has stored `current` as its input size.
    void inputSizeChanged(Size previous, Size current);

private:
    LumioUniform<GLfloat> m_texWidth;
    LumioUniform<GLfloat> m_texHeight;
};
