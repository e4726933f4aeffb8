#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A depth echo: count - 1 shrunken copies of the picture mixed over it, each weighed by its own shrinking.
class LumioSpaceFilter : public LumioFilter {
public:
    // At most 64 copies are drawn.
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }
    void setSize(float size) { m_size.set(size); }
    float size() const { return m_size.value(); }

protected:
    LumioSpaceFilter();

private:
    uint64_t m_count = 0;
    LumioUniform<GLint> m_drawnCount{*this, "count"};
    LumioUniform<float> m_size{*this, "size", 0.4f};
};
