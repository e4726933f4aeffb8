#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Lifts (or lowers) the shadows and the highlights, more the further from mid-grey.
class LumioHighlightShadowFilter : public LumioFilter {
public:
    void setShadows(double shadows) { m_shadows.set(shadows); }
    double shadows() const { return m_shadows.value(); }
    void setHighlights(double highlights) { m_highlights.set(highlights); }
    double highlights() const { return m_highlights.value(); }

protected:
    LumioHighlightShadowFilter();

private:
    LumioUniform<double> m_shadows{*this, "shadows", 0.0};
    LumioUniform<double> m_highlights{*this, "highlights", 0.0};
};
