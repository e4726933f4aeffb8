#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Rounds every component, alpha included, to the nearest of the colour levels.
class LumioPosterizeFilter : public LumioFilter {
public:
    void setColorLevels(unsigned colorLevels) { m_colorLevels.set(colorLevels); }
    unsigned colorLevels() const { return m_colorLevels.value(); }

protected:
    LumioPosterizeFilter();

private:
    LumioUniform<unsigned, GLfloat> m_colorLevels{*this, "colorLevels", 10};
};
