/*
 * Builds a 256 x 1 lookup texture from four spline curves, and the shader samples it once per
 * channel. Each setter stores its points, prepares the curve and rebuilds the texture, but the
 * texture gets data only when all four curves have at least 256 entries. Curves can also be loaded
 * from a curve file in the bundle or at a path.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioACVFile.h"

namespace {

// A channel's value picks a texel along the single row, 0 the first level and 1 the last; each
// channel reads its own component.
const char* const s_toneCurveFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D toneCurveTexture;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float red = texture2D(toneCurveTexture, vec2(c.r, 0.0)).r;
    lowp float green = texture2D(toneCurveTexture, vec2(c.g, 0.0)).g;
    lowp float blue = texture2D(toneCurveTexture, vec2(c.b, 0.0)).b;
    gl_FragColor = vec4(red, green, blue, c.a);
}
)";

// Three points on the diagonal, used for every curve by the plain constructor.
const LumioToneCurveFilter::ControlPoints s_identity = {{0, 0}, {0.5, 0.5}, {1, 1}};

}

LumioToneCurveFilter::LumioToneCurveFilter() : LumioFilter(s_toneCurveFragmentShader)
{
    // Location of the curve sampler, which rendering points at texture unit 3.
    m_toneCurveTextureUniform = m_filterProgram->uniformIndex("toneCurveTexture");
    // The composite is set first while the channel curves are still empty, so the texture gets
    // data only on the last call, for blue.
    setRgbCompositeControlPoints(s_identity);
    setRedControlPoints(s_identity);
    setGreenControlPoints(s_identity);
    setBlueControlPoints(s_identity);
}

LumioToneCurveFilter::LumioToneCurveFilter(const std::filesystem::path& acvFile)
    : LumioFilter(s_toneCurveFragmentShader)
{
    m_toneCurveTextureUniform = m_filterProgram->uniformIndex("toneCurveTexture");
    // Every curve comes from the file; none is set to the identity first.
    setPointsWithACVURL(acvFile);
}

std::shared_ptr<LumioToneCurveFilter> LumioToneCurveFilter::withACV(const std::string& name)
{
    std::optional<std::filesystem::path> file = Bundle::main().pathForResource(name, "acv");
    // A missing file is logged and gives a filter with identity curves, not no filter.
    if (!file) {
        zlog::error("Lumio: no curve file ", name, ".acv in the bundle; the tone curve stays the identity");
        return makeLumio<LumioToneCurveFilter>();
    }
    return makeLumio<LumioToneCurveFilter>(*file);
}

void LumioToneCurveFilter::setPointsWithACV(const std::string& name)
{
    std::optional<std::filesystem::path> file = Bundle::main().pathForResource(name, "acv");
    // Without a bundle resource, the name plus ".acv" is passed on as a path as it stands.
    setPointsWithACVURL(file.value_or(std::filesystem::path(name + ".acv")));
}

void LumioToneCurveFilter::setPointsWithACVURL(const std::filesystem::path& file)
{
    LumioACVFile curves(file);
    // Four setters, so once the curves are complete the texture is rebuilt four times.
    setRgbCompositeControlPoints(curves.rgbCompositeCurvePoints());
    setRedControlPoints(curves.redCurvePoints());
    setGreenControlPoints(curves.greenCurvePoints());
    setBlueControlPoints(curves.blueCurvePoints());
}

void LumioToneCurveFilter::setRgbCompositeControlPoints(const ControlPoints& points)
{
    m_rgbCompositeControlPoints = points;
    m_rgbCompositeCurve = getPreparedSplineCurve(points);
    updateToneCurveTexture();
}

void LumioToneCurveFilter::setRedControlPoints(const ControlPoints& points)
{
    m_redControlPoints = points;
    m_redCurve = getPreparedSplineCurve(points);
    updateToneCurveTexture();
}

void LumioToneCurveFilter::setGreenControlPoints(const ControlPoints& points)
{
    m_greenControlPoints = points;
    m_greenCurve = getPreparedSplineCurve(points);
    updateToneCurveTexture();
}

void LumioToneCurveFilter::setBlueControlPoints(const ControlPoints& points)
{
    m_blueControlPoints = points;
    m_blueCurve = getPreparedSplineCurve(points);
    updateToneCurveTexture();
}

// One rebuild after all three curves, not three as with the single setters.
void LumioToneCurveFilter::setRGBControlPoints(const ControlPoints& points)
{
    m_redControlPoints = points;
    m_redCurve = getPreparedSplineCurve(points);
    m_greenControlPoints = points;
    m_greenCurve = getPreparedSplineCurve(points);
    m_blueControlPoints = points;
    m_blueCurve = getPreparedSplineCurve(points);
    updateToneCurveTexture();
}

void LumioToneCurveFilter::updateToneCurveTexture()
{
    // Runs the GL work synchronously on the video processing queue, in the image processing
    // context, so the setter returns only after the texture is updated.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        glActiveTexture(GL_TEXTURE3);
        // Made on first use and kept; it is bound even when the curves are too short.
        if (!m_toneCurveTexture)
            m_toneCurveTexture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture.get());
        // Any curve under 256 entries leaves the texture and the byte array as they were; an empty
        // spline result does this.
        if (m_redCurve.size() < 256 || m_greenCurve.size() < 256 || m_blueCurve.size() < 256
            || m_rgbCompositeCurve.size() < 256)
            return;
        auto level = [this](const PreparedCurve& curve, size_t i) {
            // Each curve is an offset from level i: i = 128 with red offset 10 and composite -4
            // gives 134. NaN gives 0, and results are clamped to 0..255.
            const float value = (curve[i] + float(i)) + m_rgbCompositeCurve[i];
            return uint8_t(std::isnan(value) ? 0 : std::clamp(value, 0.0f, 255.0f));
        };
        for (size_t i = 0; i < 256; ++i) {
            m_toneCurveByteArray[i * 4] = level(m_blueCurve, i);
            m_toneCurveByteArray[i * 4 + 1] = level(m_greenCurve, i);
            m_toneCurveByteArray[i * 4 + 2] = level(m_redCurve, i);
            m_toneCurveByteArray[i * 4 + 3] = 255;
        }
        // Uploaded as RGBA: the bytes are kept blue first, and GLES 2 takes BGRA only as an extension.
        std::array<uint8_t, 1024> rgba;
        for (size_t i = 0; i < 256; ++i) {
            rgba[i * 4] = m_toneCurveByteArray[i * 4 + 2];
            rgba[i * 4 + 1] = m_toneCurveByteArray[i * 4 + 1];
            rgba[i * 4 + 2] = m_toneCurveByteArray[i * 4];
            rgba[i * 4 + 3] = 255;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    });
}

void LumioToneCurveFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                       GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    prepareFirstPass();
    // The curve goes on unit 3, the unit updateToneCurveTexture also uses, and the sampler uniform
    // is pointed at it before the draw.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture.get());
    glUniform1i(m_toneCurveTextureUniform, 3);
    drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices, textureCoordinates,
             m_filterInputTextureUniform, sourceTexture, 2);
}
