#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Multiplies the colour (alpha included) by a 4x4 matrix, output channel k being the dot product with row k, and
// mixes the result with the input by the intensity.
class LumioColorMatrixFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    // Rows, as the shader takes them: the matrix is uploaded untransposed, so each row lands in a column and
    // colour * matrix makes the dot products with the rows.
    void setColorMatrix(const LumioMatrix4x4& colorMatrix);
    const LumioMatrix4x4& colorMatrix() const { return m_colorMatrix; }

protected:
    LumioColorMatrixFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_colorMatrixUniform = -1;
    LumioMatrix4x4 m_colorMatrix = {};
};
