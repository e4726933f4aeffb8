#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A depth echo: count - 1 shrunken copies of the picture mixed over it, each weighed by its own shrinking.
class LumioSpaceFilter : public LumioFilter {
public:
    // At most 64 copies are drawn.
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }
    void setSize(float size);
    float size() const { return m_size; }

protected:
    LumioSpaceFilter();

private:
    GLint m_countUniform = -1;
    uint64_t m_count = 0;
    GLint m_sizeUniform = -1;
    float m_size = 0;
};
