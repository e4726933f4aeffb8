#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The picture inside count nested frames of smaller copies of itself, the innermost square inset by size; outside
// the outermost square the picture is unchanged.
class LumioFrameFilter : public LumioFilter {
public:
    void setSize(float size) { m_size.set(size); }
    float size() const { return m_size.value(); }
    // Frames beyond 64 are not drawn: a shader loop needs a fixed bound.
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }

protected:
    LumioFrameFilter();

private:
    LumioUniform<float> m_size{*this, "size", 0.15f};
    uint64_t m_count = 0;
    LumioUniform<GLint> m_drawnCount{*this, "count"};
};
