#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Tiles the whole picture count x count times.
class LumioGridFilter : public LumioFilter {
public:
    // Callers give at least 1: 0 makes an infinite step.
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }

protected:
    LumioGridFilter();

private:
    uint64_t m_count = 0;
    LumioUniform<GLfloat> m_mstep{*this, "mstep"};
};
