#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Draws crosshairs at points given as (x, y) pairs in texture coordinates, in the form the corner detectors report,
// on transparent black; input frames draw nothing. The caller sets the output size (forceProcessingAtSize) and calls
// renderCrosshairsFromArray.
class LumioCrosshairGenerator : public LumioFilter {
public:
    // In pixels; each cross is drawn as a point sprite one pixel wider.
    void setCrosshairWidth(double width) { m_crosshairWidth.set(width); }
    double crosshairWidth() const { return m_crosshairWidth.value(); }
    void setCrosshairColorRed(GLfloat red, GLfloat green, GLfloat blue);
    // `points` holds 2 x `count` floats.
    void renderCrosshairsFromArray(const GLfloat* points, size_t count, const MediaTime& frameTime);

    void renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint) override {}

protected:
    LumioCrosshairGenerator();

private:
    LumioUniform<LumioVector3> m_crosshairColor{*this, "crosshairColor", {0, 1, 0}};
    LumioUniform<double> m_crosshairWidth{*this, "crosshairWidth", 5.0};
    std::vector<GLfloat> m_positions;
};
