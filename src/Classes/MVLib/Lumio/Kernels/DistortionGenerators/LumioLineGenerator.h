#pragma once
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Draws lines given as (slope, intercept) pairs in clip coordinates, in the form the line detector reports, added
// onto transparent black; input frames draw nothing. A slope above 9000 is a vertical line at x = intercept. The
// caller sets the output size (forceProcessingAtSize) and calls renderLinesFromArray.
class LumioLineGenerator : public LumioFilter {
public:
    // The GL line width; on the processing queue.
    void setLineWidth(double lineWidth);
    double lineWidth() const { return m_lineWidth; }
    void setLineColorRed(GLfloat red, GLfloat green, GLfloat blue);
    // `lines` holds 2 x `count` floats. One call draws at most 1024 lines; further ones are left out with a log
    // line, so the coordinate buffer is never overrun.
    void renderLinesFromArray(const GLfloat* lines, size_t count, const MediaTime& frameTime);

    void renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint) override {}

    static constexpr size_t kMaximumLineCount = 1024;

protected:
    LumioLineGenerator();

private:
    LumioUniform<LumioVector3> m_lineColor{*this, "lineColor", {0, 1, 0}};
    double m_lineWidth = 0;
    std::vector<GLfloat> m_lineCoordinates;
};
