/*
 * Declares the opacity filter. The getter answers the double last given, and the location stays -1
 * until it is looked up.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Scales the alpha.
class LumioOpacityFilter : public LumioFilter {
public:
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    LumioOpacityFilter();

private:
    GLint m_opacityUniform = -1;
    double m_opacity = {};
};
