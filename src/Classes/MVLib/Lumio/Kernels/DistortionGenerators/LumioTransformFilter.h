#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The picture drawn through a 3-D (or affine) transform, in a frame that keeps its aspect ratio unless told not
// to, anchored at the centre or at the top left.
class LumioTransformFilter : public LumioFilter {
public:
    // Sixteen doubles, m11 .. m44 row by row, as the transform is applied to a row vector (x, y, z, 1).
    using Transform3D = std::array<double, 16>;
    static Transform3D identityTransform3D();

    void setTransform3D(const Transform3D& transform);
    const Transform3D& transform3D() const { return m_transform3D; }
    void setAffineTransform(const AffineTransform& transform);
    AffineTransform affineTransform() const;
    void setIgnoreAspectRatio(bool ignore);
    bool ignoreAspectRatio() const { return m_ignoreAspectRatio; }
    void setAnchorTopLeft(bool anchor);
    bool anchorTopLeft() const { return m_anchorTopLeft; }

    void setupFilterForSize(Size filterFrameSize) override;
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    bool canPassFrame() override;

protected:
    LumioTransformFilter();

private:
    void loadOrthoMatrix(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat near, GLfloat far);
    void applyMatrix();

    Transform3D m_transform3D = identityTransform3D();
    LumioMatrix4x4 m_orthographicMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_ignoreAspectRatio = false;
    bool m_anchorTopLeft = false;
    // The transform times the orthographic matrix.
    LumioUniform<LumioMatrix4x4> m_transformOrthographicMatrix{*this, "transformOrthographicMatrix"};
};
