/*
 * Keeps the picture sharp inside a circle and blurred outside it. The Gaussian blur feeds the
 * second input of a two-input focus stage, and the group's input reaches both stages, the focus
 * stage taking it as its first, sharp picture. Setters forward each value to one stage and keep a
 * copy for the getters. The aspect ratio follows the input's width over its height until it is set
 * by hand.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianSelectiveBlurFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"

namespace {

// The mix weight is smoothstep from radius minus edge width up to radius. With the defaults,
// radius 60/320 = 0.1875 and edge 30/320 = 0.09375, a pixel nearer than 0.09375 to the point is
// fully sharp and one beyond 0.1875 is fully blurred, with a smooth ramp between.
const char* const s_focusFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform lowp float excludeCircleRadius;
uniform lowp vec2 excludeCirclePoint;
uniform lowp float excludeBlurSize;
uniform highp float aspectRatio;
void main()
{
    lowp vec4 sharp = texture2D(inputImageTexture, textureCoordinate);
    lowp vec4 blurred = texture2D(inputImageTexture2, textureCoordinate2);
    highp vec2 position = vec2(textureCoordinate2.x, textureCoordinate2.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float d = distance(excludeCirclePoint, position);
    gl_FragColor = mix(sharp, blurred, smoothstep(excludeCircleRadius - excludeBlurSize, excludeCircleRadius, d));
}
)";

}

LumioGaussianSelectiveBlurFilter::LumioGaussianSelectiveBlurFilter()
    : m_blurFilter(makeLumio<LumioGaussianBlurFilter>()),
      m_selectiveFocusFilter(makeLumio<LumioTwoInputFilter>(s_focusFragmentShader))
{
    addFilter(m_blurFilter);
    addFilter(m_selectiveFocusFilter);
    // Index 1 makes the blurred picture inputImageTexture2 of the focus stage, leaving index 0 for
    // the group's input.
    m_blurFilter->addTarget(m_selectiveFocusFilter, 1);
    setInitialFilters({m_blurFilter, m_selectiveFocusFilter});
    setTerminalFilter(m_selectiveFocusFilter);
    setBlurSize(2.0);
    setExcludeCircleRadius(60.0 / 320.0);
    setExcludeCirclePoint({0.5, 0.5});
    setExcludeBlurSize(30.0 / 320.0);
    // Calls applyAspectRatio rather than setAspectRatio, so the override flag stays clear and the
    // first real input size can replace this 1.0.
    applyAspectRatio(1.0);
}

void LumioGaussianSelectiveBlurFilter::setBlurSize(double blurSize) { m_blurFilter->setBlurSize(blurSize); }

double LumioGaussianSelectiveBlurFilter::blurSize() const { return m_blurFilter->blurSize(); }

void LumioGaussianSelectiveBlurFilter::setExcludeCircleRadius(double radius)
{
    m_excludeCircleRadius = radius;
    m_selectiveFocusFilter->setFloat(GLfloat(radius), "excludeCircleRadius");
}

void LumioGaussianSelectiveBlurFilter::setExcludeCirclePoint(Point point)
{
    m_excludeCirclePoint = point;
    m_selectiveFocusFilter->setPoint(point, "excludeCirclePoint");
}

void LumioGaussianSelectiveBlurFilter::setExcludeBlurSize(double blurSize)
{
    m_excludeBlurSize = blurSize;
    m_selectiveFocusFilter->setFloat(GLfloat(blurSize), "excludeBlurSize");
}

void LumioGaussianSelectiveBlurFilter::setAspectRatio(double aspectRatio)
{
    // The flag is never cleared, so after this call no input size changes the ratio again.
    m_hasOverriddenAspectRatio = true;
    applyAspectRatio(aspectRatio);
}

void LumioGaussianSelectiveBlurFilter::applyAspectRatio(double aspectRatio)
{
    m_aspectRatio = aspectRatio;
    m_selectiveFocusFilter->setFloat(GLfloat(aspectRatio), "aspectRatio");
}

void LumioGaussianSelectiveBlurFilter::setInputSize(Size size, int textureIndex)
{
    const Size previous = m_inputSize;
    LumioFilterGroup::setInputSize(size, textureIndex);
    m_inputSize = size;
    // A 640×480 input gives 640 / 480 ≈ 1.333. The same size again, an empty size or a ratio set
    // by hand leaves the value as it is.
    if (!(size == previous) && !size.isEmpty() && !m_hasOverriddenAspectRatio)
        applyAspectRatio(size.width / size.height);
}
