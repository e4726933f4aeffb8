#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Repeats the middle strip of the picture 2 x count + 1 times across x (left) or y.
class LumioDuplicateFilter : public LumioFilter {
public:
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }
    void setLeft(bool left);
    bool left() const { return m_left; }

protected:
    LumioDuplicateFilter();

private:
    GLint m_mstepUniform = -1;
    GLint m_leftUniform = -1;
    uint64_t m_count = 0;
    bool m_left = true;
};
