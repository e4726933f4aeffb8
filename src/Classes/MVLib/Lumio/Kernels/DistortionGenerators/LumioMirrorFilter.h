#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Repeats the first strip of width 1 / count across x (left) or y, every other copy mirrored.
class LumioMirrorFilter : public LumioFilter {
public:
    void setCount(uint64_t count);
    uint64_t count() const { return m_count; }
    void setLeft(bool left) { m_left.set(left); }
    bool left() const { return m_left.value(); }

protected:
    LumioMirrorFilter();

private:
    uint64_t m_count = 0;
    LumioUniform<GLfloat> m_mstep{*this, "mstep"};
    LumioUniform<bool> m_left{*this, "left", true};
};
