/*
 * Declares the channel-scaling filter. Each getter answers the double last set, and each location
 * is -1 until the constructor looks it up.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Scales each colour channel; alpha becomes 1.
class LumioRGBFilter : public LumioFilter {
public:
    void setRed(double red);
    double red() const { return m_red; }
    void setGreen(double green);
    double green() const { return m_green; }
    void setBlue(double blue);
    double blue() const { return m_blue; }

protected:
    LumioRGBFilter();

private:
    GLint m_redUniform = -1;
    double m_red = {};
    GLint m_greenUniform = -1;
    double m_green = {};
    GLint m_blueUniform = -1;
    double m_blue = {};
};
