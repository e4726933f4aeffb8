/*
 * Subtracts a haze level h = y · slope + distance from every channel, alpha included, and
 * stretches what remains back over 0..1. The constructor looks up both uniforms, then sets
 * distance 0.2 and slope 0.
 */
#include "src/Classes/MVLib/Lumio/LumioHazeFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// Example with distance 0.2 and slope 0: a channel of 0.6 becomes (0.6 − 0.2) / 0.8 = 0.5. h must
// stay below 1 for the division.
const char* const s_hazeFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float distance;
uniform mediump float slope;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float h = textureCoordinate.y * slope + distance;
    gl_FragColor = (c - vec4(h)) / (1.0 - h);
}
)";

}

LumioHazeFilter::LumioHazeFilter() : LumioFilter(s_hazeFragmentShader)
{
    // Looked up before the setters below, which send their values to these locations.
    m_distanceUniform = m_filterProgram->uniformIndex("distance");
    m_slopeUniform = m_filterProgram->uniformIndex("slope");
    setDistance(0.2);
    setSlope(0.0);
}

// Keeps the double for the getter and sends it narrowed to GLfloat.
void LumioHazeFilter::setDistance(double distance)
{
    m_distance = distance;
    setFloat(GLfloat(distance), m_distanceUniform);
}

void LumioHazeFilter::setSlope(double slope)
{
    m_slope = slope;
    setFloat(GLfloat(slope), m_slopeUniform);
}
