#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Repeats the first strip of width 1 / count across x (left) or y, every other copy mirrored.
class LumioMirrorFilter : public LumioFilter {
public:
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }
    void setLeft(bool left);
    bool left() const { return m_left; }

protected:
    LumioMirrorFilter();

private:
    GLint m_mstepUniform = -1;
    GLint m_leftUniform = -1;
    uint64_t m_count = 0;
    bool m_left = true;
};
