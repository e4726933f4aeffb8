/*
 * Draws the input through a matrix while fragments pass straight through. The vertex shader
 * multiplies positions by the product of the 3-D transform and an orthographic matrix, which
 * applyMatrix recomputes whenever either changes. The orthographic matrix follows the frame's
 * aspect ratio unless told to ignore it, and the anchor flag sets both its offsets and the quad
 * that newFrameReadyAtTime draws.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioTransformFilter.h"

namespace {

const char* const s_transformVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform mat4 transformOrthographicMatrix;
varying vec2 textureCoordinate;
void main()
{
    gl_Position = transformOrthographicMatrix * vec4(position.xyz, 1.0);
    textureCoordinate = inputTextureCoordinate.xy;
}
)";

}

LumioTransformFilter::Transform3D LumioTransformFilter::identityTransform3D()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

LumioTransformFilter::LumioTransformFilter()
    : LumioFilter(s_transformVertexShader, kLumioPassthroughFragmentShaderString)
{
    setTransform3D(identityTransform3D());
}

void LumioTransformFilter::loadOrthoMatrix(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat near,
                                           GLfloat far)
{
    // Anchored, the scale doubles and the offset is -1, so a quad starting at 0 fills clip space.
    // For a 1920×1080 frame the ratio is 0.5625. Centred, y scales by 2/1.125, so ±0.5625 reaches
    // ±1; anchored, it scales by 4/1.125, so 0..0.5625 becomes -1..1.
    const GLfloat k = m_anchorTopLeft ? 4 : 2;
    const GLfloat tx = m_anchorTopLeft ? -1 : -(right + left) / (right - left);
    const GLfloat ty = m_anchorTopLeft ? -1 : -(top + bottom) / (top - bottom);
    m_orthographicMatrix = {
        k / (right - left),           0, 0, tx, 0, k / (top - bottom), 0, ty, 0, 0, k / (far - near),
        -(far + near) / (far - near), 0, 0, 0,  1};
}

void LumioTransformFilter::applyMatrix()
{
    // Both matrices are kept row by row and the product goes to the shader as it is kept.
    LumioMatrix4x4 product{};
    // The transform stands on the left: product row i, column j is the sum of transform(i, k)
    // times orthographic(k, j).
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            for (size_t k = 0; k < 4; ++k)
                product[i * 4 + j] += GLfloat(m_transform3D[i * 4 + k]) * m_orthographicMatrix[k * 4 + j];
    m_transformOrthographicMatrix.set(product);
}

void LumioTransformFilter::setTransform3D(const Transform3D& transform)
{
    m_transform3D = transform;
    applyMatrix();
}

void LumioTransformFilter::setAffineTransform(const AffineTransform& transform)
{
    // The affine translation goes to entries 12 and 13, the fourth row. affineTransform reads the
    // same six entries back and ignores the other ten.
    setTransform3D(
        {transform.a, transform.b, 0, 0, transform.c, transform.d, 0, 0, 0, 0, 1, 0, transform.tx, transform.ty, 0, 1});
}

AffineTransform LumioTransformFilter::affineTransform() const
{
    const Transform3D& m = m_transform3D;
    return {m[0], m[1], m[4], m[5], m[12], m[13]};
}

void LumioTransformFilter::setIgnoreAspectRatio(bool ignore)
{
    m_ignoreAspectRatio = ignore;
    if (ignore) {
        loadOrthoMatrix(-1, 1, -1, 1, -1, 1);
        applyMatrix();
    } else {
        setupFilterForSize(sizeOfFBO());
    }
}

void LumioTransformFilter::setAnchorTopLeft(bool anchor)
{
    m_anchorTopLeft = anchor;
    setIgnoreAspectRatio(m_ignoreAspectRatio);
}

void LumioTransformFilter::setupFilterForSize(Size filterFrameSize)
{
    // In ignore mode the fixed -1..1 matrix stays. An empty size is skipped so the ratio never
    // divides by a zero width.
    if (m_ignoreAspectRatio || filterFrameSize.isEmpty())
        return;
    const GLfloat ratio = GLfloat(filterFrameSize.height / filterFrameSize.width);
    loadOrthoMatrix(-1, 1, -ratio, ratio, -1, 1);
    applyMatrix();
}

void LumioTransformFilter::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    const Size size = sizeOfFBO();
    const GLfloat r = size.width > 0 ? GLfloat(size.height / size.width) : 1;
    const GLfloat centred[] = {-1, -r, 1, -r, -1, r, 1, r};
    const GLfloat anchored[] = {0, 0, 1, 0, 0, r, 1, r};
    const GLfloat anchoredSquare[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // When the ratio is ignored, the quad is a unit square if anchored and the base's image
    // vertices otherwise; when it is kept, the quad spans r = height/width.
    const GLfloat* vertices = m_ignoreAspectRatio ? (m_anchorTopLeft ? anchoredSquare : imageVertices())
                                                  : (m_anchorTopLeft ? anchored : centred);
    m_outputTextureRetainCount = m_targets.size();
    renderToTextureWithVertices(vertices, textureCoordinatesForRotation(m_inputRotation), m_filterSourceTexture.name());
    informTargetsAboutNewFrameAtTime(frameTime);
}

// Compares exactly with the identity; the orthographic matrix and both flags are not consulted.
bool LumioTransformFilter::canPassFrame() { return m_transform3D == identityTransform3D(); }
