#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioGaussianBlurFilter;
class LumioTwoInputFilter;

// Sharp inside a circle, blurred outside it, with a soft edge: a Gaussian blur and a focus stage that mixes the
// sharp input with the blurred one by the distance from the circle's centre.
class LumioGaussianSelectiveBlurFilter : public LumioFilterGroup {
public:
    void setBlurSize(double blurSize);
    double blurSize() const;
    void setExcludeCircleRadius(double radius);
    double excludeCircleRadius() const { return m_excludeCircleRadius; }
    void setExcludeCirclePoint(Point point);
    Point excludeCirclePoint() const { return m_excludeCirclePoint; }
    void setExcludeBlurSize(double blurSize);
    double excludeBlurSize() const { return m_excludeBlurSize; }
    // Height over width of the circle's frame: width / height of the input unless set here, for good.
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_aspectRatio; }

    void setInputSize(Size size, int textureIndex) override;

protected:
    LumioGaussianSelectiveBlurFilter();

private:
    void applyAspectRatio(double aspectRatio);

    std::shared_ptr<LumioGaussianBlurFilter> m_blurFilter;
    std::shared_ptr<LumioTwoInputFilter> m_selectiveFocusFilter;
    double m_excludeCircleRadius = 0;
    Point m_excludeCirclePoint;
    double m_excludeBlurSize = 0;
    double m_aspectRatio = 0;
    bool m_hasOverriddenAspectRatio = false;
    Size m_inputSize;
};
