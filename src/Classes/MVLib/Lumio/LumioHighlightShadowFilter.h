#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Lifts (or lowers) the shadows and the highlights, more the further from mid-grey.
class LumioHighlightShadowFilter : public LumioFilter {
public:
    void setShadows(double shadows);
    double shadows() const { return m_shadows; }
    void setHighlights(double highlights);
    double highlights() const { return m_highlights; }

protected:
    LumioHighlightShadowFilter();

private:
    GLint m_shadowsUniform = -1;
    double m_shadows = {};
    GLint m_highlightsUniform = -1;
    double m_highlights = {};
};
