#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Rounds every component, alpha included, to the nearest of the colour levels.
class LumioPosterizeFilter : public LumioFilter {
public:
    void setColorLevels(unsigned colorLevels);
    unsigned colorLevels() const { return m_colorLevels; }

protected:
    LumioPosterizeFilter();

private:
    GLint m_colorLevelsUniform = -1;
    unsigned m_colorLevels = {};
};
