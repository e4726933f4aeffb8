/*
 * Builds the hue kernel and turns the caller's angle in degrees into the radians its shader
 * subtracts from each pixel's hue.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHueFilter.h"

#include <cmath>
#include <numbers>

namespace {

const char* const s_hueFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float hueAdjust;
const highp vec4 kRGBToYPrime = vec4(0.299, 0.587, 0.114, 0.0);
const highp vec4 kRGBToI = vec4(0.595716, -0.274453, -0.321263, 0.0);
const highp vec4 kRGBToQ = vec4(0.211456, -0.522591, 0.31135, 0.0);
void main()
{
    highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    highp float Y = dot(c, kRGBToYPrime);
    highp float I = dot(c, kRGBToI);
    highp float Q = dot(c, kRGBToQ);
    highp float hue = atan(Q, I) - hueAdjust;
    highp float chroma = sqrt(I * I + Q * Q);
    I = chroma * cos(hue);
    Q = chroma * sin(hue);
    gl_FragColor = vec4(Y + 0.9563 * I + 0.6210 * Q, Y - 0.2721 * I - 0.6474 * Q, Y - 1.1070 * I + 1.7046 * Q, c.a);
}
)";

}

// 90 degrees is stored as π/2 ≈ 1.5708.
LumioHueFilter::LumioHueFilter() : LumioFilter(s_hueFragmentShader) { setHue(90); }

// The angle is reduced to below one turn before it is converted. 450 becomes 90, or about 1.5708,
// and −90 becomes about −1.5708.
void LumioHueFilter::setHue(double degrees)
{
    // The remainder in single precision keeps the sign of a negative angle.
    m_hue.set(double(std::fmod(float(degrees), 360.0f)) * std::numbers::pi / 180);
}
