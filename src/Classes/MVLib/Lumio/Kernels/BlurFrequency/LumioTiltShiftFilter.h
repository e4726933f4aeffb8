#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioBlurredTwoInputFilter.h"

// A miniature look: a sharp horizontal band between the top and the bottom focus level, blurred above and below,
// the blur fading in over the fall-off rate.
class LumioTiltShiftFilter : public LumioBlurredTwoInputFilter {
public:
    void setTopFocusLevel(double level);
    double topFocusLevel() const { return m_topFocusLevel; }
    void setBottomFocusLevel(double level);
    double bottomFocusLevel() const { return m_bottomFocusLevel; }
    void setFocusFallOffRate(double rate);
    double focusFallOffRate() const { return m_focusFallOffRate; }

protected:
    LumioTiltShiftFilter();

private:
    double m_topFocusLevel = 0;
    double m_bottomFocusLevel = 0;
    double m_focusFallOffRate = 0;
};
