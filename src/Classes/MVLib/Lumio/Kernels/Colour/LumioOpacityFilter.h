/*
 * Declares the opacity kernel and its one uniform, which scales each pixel's alpha.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Scales the alpha.
class LumioOpacityFilter : public LumioFilter {
public:
    void setOpacity(double opacity) { m_opacity.set(opacity); }
    double opacity() const { return m_opacity.value(); }

protected:
    LumioOpacityFilter();

private:
    // At 1.0 every alpha passes unchanged.
    LumioUniform<double> m_opacity{*this, "opacity", 1.0};
};
