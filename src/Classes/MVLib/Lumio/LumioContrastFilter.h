/*
 * Declares the contrast filter, which holds the last contrast set and its uniform index, -1 until
 * looked up.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Scales the colour about mid-grey.
class LumioContrastFilter : public LumioFilter {
public:
    void setContrast(double contrast);
    double contrast() const { return m_contrast; }

protected:
    LumioContrastFilter();

private:
    GLint m_contrastUniform = -1;
    double m_contrast = {};
};
