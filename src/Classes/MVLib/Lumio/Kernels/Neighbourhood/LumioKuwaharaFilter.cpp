/*
 * Kuwaraha smoothing is done entirely in the shader. It sums colour and squared colour over four
 * overlapping quadrants around each pixel, each (radius+1) samples square. It then outputs the
 * mean of the quadrant whose summed channel variance is smallest. The loops run a fixed −10..10
 * and skip offsets beyond the radius uniform, which is why setRadius caps that uniform at 10.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioKuwaharaFilter.h"

#include <algorithm>

namespace {

// n = (radius+1)² samples per quadrant. Example: radius 3 covers offsets −3..0 and 0..3 on each
// axis, 16 samples each, and the centre row and column fall into more than one quadrant. Radius 0
// makes every quadrant the centre alone, so the centre is returned. For colours in 0..1, every
// variance sum is below the starting minimum of 100, so the first quadrant always writes a colour.
const char* const s_kuwaharaFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int radius;
const int maximumRadius = 10;
const highp vec2 src_size = vec2(1.0 / 768.0, 1.0 / 1024.0);
void main()
{
    highp vec2 uv = textureCoordinate;
    highp float n = float((radius + 1) * (radius + 1));
    highp vec3 m[4];
    highp vec3 s[4];
    for (int k = 0; k < 4; ++k) {
        m[k] = vec3(0.0);
        s[k] = vec3(0.0);
    }
    for (int j = -maximumRadius; j <= maximumRadius; ++j) {
        if (j < -radius || j > radius)
            continue;
        for (int i = -maximumRadius; i <= maximumRadius; ++i) {
            if (i < -radius || i > radius)
                continue;
            highp vec3 c = texture2D(inputImageTexture, uv + vec2(i, j) * src_size).rgb;
            if (i <= 0 && j <= 0) {
                m[0] += c;
                s[0] += c * c;
            }
            if (i >= 0 && j <= 0) {
                m[1] += c;
                s[1] += c * c;
            }
            if (i >= 0 && j >= 0) {
                m[2] += c;
                s[2] += c * c;
            }
            if (i <= 0 && j >= 0) {
                m[3] += c;
                s[3] += c * c;
            }
        }
    }
    highp float minimum = 100.0;
    for (int k = 0; k < 4; ++k) {
        highp vec3 mean = m[k] / n;
        highp vec3 variance = abs(s[k] / n - mean * mean);
        highp float sigma2 = variance.r + variance.g + variance.b;
        if (sigma2 < minimum) {
            minimum = sigma2;
            gl_FragColor = vec4(mean, 1.0);
        }
    }
}
)";

}

LumioKuwaharaFilter::LumioKuwaharaFilter() : LumioFilter(s_kuwaharaFragmentShader) { setRadius(3); }

void LumioKuwaharaFilter::setRadius(unsigned radius)
{
    m_radius = radius;
    // The getter returns the requested radius, but only min(radius, 10) reaches the shader:
    // setRadius(15) reads back 15 yet samples as 10.
    m_sampledRadius.set(GLint(std::min(radius, 10u)));
}
