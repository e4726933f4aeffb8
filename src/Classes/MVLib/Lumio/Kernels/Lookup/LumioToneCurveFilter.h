#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveSpline.h"

// Maps each colour channel through a curve: a composite curve for all three and one per channel, each a natural
// cubic spline through control points in 0..1. The composite and the channel curve are added as offsets from the
// identity into one 256 x 1 lookup texture. The spline arithmetic is LumioToneCurveSpline's.
class LumioToneCurveFilter : public LumioFilter {
public:
    using ControlPoints = LumioToneCurveSpline::ControlPoints;
    using PreparedCurve = LumioToneCurveSpline::PreparedCurve;

    // The bundle's curve file of that name (extension "acv"); identity curves when it is missing.
    static std::shared_ptr<LumioToneCurveFilter> withACV(const std::string& name);
    void setPointsWithACV(const std::string& name);
    void setPointsWithACVURL(const std::filesystem::path& file);

    void setRgbCompositeControlPoints(const ControlPoints& points);
    void setRedControlPoints(const ControlPoints& points);
    void setGreenControlPoints(const ControlPoints& points);
    void setBlueControlPoints(const ControlPoints& points);
    // The same list for red, green and blue; the composite curve stays.
    void setRGBControlPoints(const ControlPoints& points);
    const ControlPoints& rgbCompositeControlPoints() const { return m_rgbCompositeControlPoints; }
    const ControlPoints& redControlPoints() const { return m_redControlPoints; }
    const ControlPoints& greenControlPoints() const { return m_greenControlPoints; }
    const ControlPoints& blueControlPoints() const { return m_blueControlPoints; }

    // The texture's bytes, blue, green, red, alpha per level; all zero until the four curves are complete.
    const std::array<uint8_t, 1024>& toneCurveByteArray() const { return m_toneCurveByteArray; }

    // The spline steps (LumioToneCurveSpline), empty where the arithmetic gives nothing.
    static PreparedCurve getPreparedSplineCurve(const ControlPoints& points)
    {
        return LumioToneCurveSpline::preparedCurve(points);
    }
    static std::vector<Point> splineCurve(const std::vector<Point>& levels)
    {
        return LumioToneCurveSpline::curve(levels);
    }
    static std::vector<double> secondDerivative(const std::vector<Point>& levels)
    {
        return LumioToneCurveSpline::secondDerivative(levels);
    }

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;

protected:
    LumioToneCurveFilter();
    explicit LumioToneCurveFilter(const std::filesystem::path& acvFile);

private:
    void updateToneCurveTexture();

    GLint m_toneCurveTextureUniform = -1;
    GLTextureName m_toneCurveTexture;
    std::array<uint8_t, 1024> m_toneCurveByteArray = {};
    PreparedCurve m_redCurve;
    PreparedCurve m_greenCurve;
    PreparedCurve m_blueCurve;
    PreparedCurve m_rgbCompositeCurve;
    ControlPoints m_rgbCompositeControlPoints;
    ControlPoints m_redControlPoints;
    ControlPoints m_greenControlPoints;
    ControlPoints m_blueControlPoints;
};
