#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// The picture inside count nested frames of smaller copies of itself, the innermost square inset by size; outside
// the outermost square the picture is unchanged.
class LumioFrameFilter : public LumioFilter {
public:
    void setSize(float size);
    float size() const { return m_size; }
    // Frames beyond 64 are not drawn: a shader loop needs a fixed bound.
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }

protected:
    LumioFrameFilter();

private:
    GLint m_sizeUniform = -1;
    float m_size = {};
    GLint m_countUniform = -1;
    uint64_t m_count = 0;
};
