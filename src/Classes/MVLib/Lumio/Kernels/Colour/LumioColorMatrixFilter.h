#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Multiplies the colour (alpha included) by a 4x4 matrix, output channel k being the dot product with row k, and
// mixes the result with the input by the intensity.
class LumioColorMatrixFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }
    // Rows, as the shader takes them: the matrix is uploaded untransposed, so each row lands in a column and
    // colour * matrix makes the dot products with the rows.
    void setColorMatrix(const LumioMatrix4x4& colorMatrix) { m_colorMatrix.set(colorMatrix); }
    const LumioMatrix4x4& colorMatrix() const { return m_colorMatrix.value(); }

protected:
    LumioColorMatrixFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 1.0};
    LumioUniform<LumioMatrix4x4> m_colorMatrix{*this, "colorMatrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};
