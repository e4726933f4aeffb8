/*
 * The contrast is a uniform defaulting to 1, at which the shader leaves colours unchanged. The
 * getter reads the uniform's stored value.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Scales the colour about mid-grey.
class LumioContrastFilter : public LumioFilter {
public:
    void setContrast(double contrast) { m_contrast.set(contrast); }
    double contrast() const { return m_contrast.value(); }

protected:
    LumioContrastFilter();

private:
    LumioUniform<double> m_contrast{*this, "contrast", 1.0};
};
