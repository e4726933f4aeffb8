/*
 * Declares the gradient-darkening filter. Each of its four settings (top end point, bottom end
 * point, weight and mix type) pairs a kept value, returned by its getter, with the index of its
 * shader uniform, which stays -1 until looked up.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Darkens towards the top and the bottom edge, linearly (mix type 0) or smoothly (1).
class LumioGradientAlphaFilter : public LumioFilter {
public:
    void setEndPointTop(double endPointTop);
    double endPointTop() const { return m_endPointTop; }
    void setEndPointBottom(double endPointBottom);
    double endPointBottom() const { return m_endPointBottom; }
    void setWeight(double weight);
    double weight() const { return m_weight; }
    void setMixType(GLint mixType);
    GLint mixType() const { return m_mixType; }

protected:
    LumioGradientAlphaFilter();

private:
    GLint m_endPointTopUniform = -1;
    double m_endPointTop = {};
    GLint m_endPointBottomUniform = -1;
    double m_endPointBottom = {};
    GLint m_weightUniform = -1;
    double m_weight = {};
    GLint m_mixTypeUniform = -1;
    GLint m_mixType = {};
};
