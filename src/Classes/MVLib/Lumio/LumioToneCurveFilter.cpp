/*
 * Maps each colour channel through its own tone curve, which the shader looks up in a 256x1
 * texture. Control points, given directly or read from a curve file, become a natural cubic spline
 * that is sampled at each level 0..255 and stored as offsets from the identity.
 * updateToneCurveTexture adds each channel's offset and the composite curve's offset to the level
 * and uploads the result. The texture is built and deleted only on the video processing queue with
 * its context current, and it is bound to unit 3 at each draw.
 */
#include "src/Classes/MVLib/Lumio/LumioToneCurveFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioACVFile.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"

namespace {

const char* const s_fragmentShader = R"(varying highp vec2 textureCoordinate;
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

// Three points on the diagonal give zero second derivatives, so every prepared offset is 0 and
// each level maps to itself.
const LumioToneCurveFilter::ControlPoints s_identity = {{0, 0}, {0.5, 0.5}, {1, 1}};

}

LumioToneCurveFilter::LumioToneCurveFilter()
    : LumioFilter(s_fragmentShader)
{
    m_toneCurveTextureUniform = m_filterProgram->uniformIndex("toneCurveTexture");
    // The composite curve is set first; uploads wait until all four curves hold 256 entries, so
    // only the last of these calls writes the texture.
    setRgbCompositeControlPoints(s_identity);
    setRedControlPoints(s_identity);
    setGreenControlPoints(s_identity);
    setBlueControlPoints(s_identity);
}

LumioToneCurveFilter::LumioToneCurveFilter(const std::filesystem::path& acvFile)
    : LumioFilter(s_fragmentShader)
{
    m_toneCurveTextureUniform = m_filterProgram->uniformIndex("toneCurveTexture");
    setPointsWithACVURL(acvFile);
}

LumioToneCurveFilter::~LumioToneCurveFilter()
{
    // The texture is deleted on the processing queue with the image-processing context current; a
    // filter whose texture was never created has nothing to delete.
    runSynchronouslyOnVideoProcessingQueue([this] {
        if (!m_toneCurveTexture)
            return;
        LumioOpenGLESContext::useImageProcessingContext();
        glDeleteTextures(1, &m_toneCurveTexture);
    });
}

std::shared_ptr<LumioToneCurveFilter> LumioToneCurveFilter::withACV(const std::string& name)
{
    std::optional<std::filesystem::path> file = Bundle::main().pathForResource(name, "acv");
    if (!file) {
        zlog::error("Lumio: no curve file ", name, ".acv in the bundle; the tone curve stays the identity");
        // The fallback is the default constructor, which loads the identity curves.
        return makeLumio<LumioToneCurveFilter>();
    }
    return makeLumio<LumioToneCurveFilter>(*file);
}

void LumioToneCurveFilter::setPointsWithACV(const std::string& name)
{
    std::optional<std::filesystem::path> file = Bundle::main().pathForResource(name, "acv");
    // Without a bundled file, the name plus ".acv" is tried as a path exactly as written.
    setPointsWithACVURL(file.value_or(std::filesystem::path(name + ".acv")));
}

void LumioToneCurveFilter::setPointsWithACVURL(const std::filesystem::path& file)
{
    LumioACVFile curves(file);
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

// Sets the three channel curves together with a single upload; the composite curve is left as it
// was.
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

LumioToneCurveFilter::PreparedCurve LumioToneCurveFilter::getPreparedSplineCurve(const ControlPoints& points)
{
    // Empty points give an empty curve, which stops updateToneCurveTexture from uploading.
    if (points.empty())
        return {};
    ControlPoints sorted = points;
    // A stable sort on x, compared as floats, so points that share a float x keep the order they
    // were given in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Point& a, const Point& b) { return float(a.x) < float(b.x); });
    std::vector<Point> levels;
    levels.reserve(sorted.size());
    // Both axes are scaled from 0..1 to levels 0..255.
    for (const Point& point : sorted)
        levels.push_back({point.x * 255, point.y * 255});

    std::vector<Point> spline = splineCurve(levels);
    // Head: a curve starting above level 0 gets zeros in front, up to and including its first level, so the
    // first level appears twice and the later entries sit one place after their level.
    if (!spline.empty() && spline.front().x > 0) {
        // Example: a spline whose first x is 10 gets entries 0 through 10 at output 0 in front of
        // it, eleven more entries in all.
        for (int i = int(std::trunc(spline.front().x)); i >= 0; --i)
            spline.insert(spline.begin(), Point{double(i), 0});
    }
    // Tail: up to 255 at full output.
    const double last = spline.empty() ? 0 : spline.back().x;
    if (!spline.empty() && last < 255) {
        // Example: a spline that ends at x 200 gets entries 201 through 255 at output 255.
        for (int i = int(std::trunc(last + 1)); i <= 255; ++i)
            spline.push_back({double(i), 255});
    }

    PreparedCurve prepared;
    prepared.reserve(spline.size());
    // Each entry holds output minus input, so the identity prepares to zeros and
    // updateToneCurveTexture adds the index back.
    for (const Point& point : spline)
        prepared.push_back(float(point.y - point.x));
    return prepared;
}

// Evaluates the natural cubic spline through the levels at each whole x, from one point's
// truncated x up to but not including the next point's, and clamps the output to 0..255.
std::vector<Point> LumioToneCurveFilter::splineCurve(const std::vector<Point>& levels)
{
    // Fewer than two levels give no derivatives and therefore no curve.
    const std::vector<double> sd = secondDerivative(levels);
    if (sd.empty())
        return {};
    std::vector<Point> output;
    // Identity trace: the levels (0,0), (127.5,127.5) and (255,255) give x 0..126 and 127..254,
    // 255 entries in all, so (255,255) is appended to make 256.
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        const Point cur = levels[i];
        const Point next = levels[i + 1];
        for (double x = std::trunc(cur.x); x < std::trunc(next.x); ++x) {
            const double h = next.x - cur.x;
            const double t = (x - cur.x) / h;
            const double a = 1 - t;
            // Cubic-spline interpolation: the straight line between the two points plus the
            // second-derivative terms, which vanish at t = 0 and t = 1.
            const double y =
                a * cur.y + t * next.y + (h * h / 6) * ((a * a * a - a) * sd[i] + (t * t * t - t) * sd[i + 1]);
            output.push_back({x, y > 255 ? 255 : y < 0 ? 0 : y});
        }
    }
    // Only a curve from level 0 to 255 gets its last control point; the tail rule covers the others.
    if (output.size() == 255)
        output.push_back(levels.back());
    return output;
}

// Solves for the spline's second derivative at each level. The first and last rows are fixed to 1
// with a zero right side, which makes both ends natural. Each inner row is the tridiagonal
// continuity equation over the neighbouring spacings.
std::vector<double> LumioToneCurveFilter::secondDerivative(const std::vector<Point>& levels)
{
    const size_t n = levels.size();
    if (n < 2)
        return {};
    std::vector<std::array<double, 3>> matrix(n, {0, 0, 0});
    std::vector<double> result(n, 0);
    matrix[0] = {0, 1, 0};
    matrix[n - 1] = {0, 1, 0};
    for (size_t i = 1; i + 1 < n; ++i) {
        const Point p1 = levels[i - 1];
        const Point p2 = levels[i];
        const Point p3 = levels[i + 1];
        matrix[i] = {(p2.x - p1.x) / 6, (p3.x - p1.x) / 3, (p3.x - p2.x) / 6};
        // Example: identity levels give 1 − 1 = 0 at the middle row, so every second derivative is
        // 0 and the spline is a straight line.
        result[i] = (p3.y - p2.y) / (p3.x - p2.x) - (p2.y - p1.y) / (p2.x - p1.x);
    }
    // The forward sweep clears the sub-diagonal by folding each row into the next.
    for (size_t i = 1; i < n; ++i) {
        const double k = -matrix[i][0] / matrix[i - 1][1];
        matrix[i][1] += k * matrix[i - 1][2];
        matrix[i][0] = 0;
        result[i] += k * result[i - 1];
    }
    // The backward sweep clears the super-diagonal from the bottom up, leaving a diagonal system
    // that the last loop divides out.
    for (size_t i = n - 1; i-- > 0;) {
        const double k = -matrix[i][2] / matrix[i + 1][1];
        matrix[i][1] += k * matrix[i + 1][0];
        matrix[i][2] = 0;
        result[i] += k * result[i + 1];
    }
    for (size_t i = 0; i < n; ++i)
        result[i] /= matrix[i][1];
    return result;
}

void LumioToneCurveFilter::updateToneCurveTexture()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        glActiveTexture(GL_TEXTURE3);
        // The texture is created once, with linear filtering and clamped edges, and is reused for
        // every later upload.
        if (!m_toneCurveTexture) {
            glGenTextures(1, &m_toneCurveTexture);
            glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture);
        }
        // A curve shorter than 256 entries skips the upload and leaves the earlier texture
        // contents in place.
        if (m_redCurve.size() < 256 || m_greenCurve.size() < 256 || m_blueCurve.size() < 256
            || m_rgbCompositeCurve.size() < 256)
            return;
        auto level = [this](const PreparedCurve& curve, size_t i) {
            // Example: a red offset of 10 and a composite offset of -5 at level 100 give 105; the
            // composite's offset is added to the channel's offset, not applied to its output.
            const float value = (curve[i] + float(i)) + m_rgbCompositeCurve[i];
            // NaN gives 0; any other value is clamped to 0..255 and then truncated by the cast.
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
    // The tone-curve sampler is bound on unit 3 after the program is prepared, and drawQuad
    // receives the input texture with its own uniform.
    prepareFirstPass();
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture);
    glUniform1i(m_toneCurveTextureUniform, 3);
    drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices, textureCoordinates,
        m_filterInputTextureUniform, sourceTexture, 2);
}
