/*
 * Shows a pipeline texture on screen inside a toolkit view. Setters of size, geometry, rotation
 * and colour run on the video processing queue, so the draw in newFrameReadyAtTime sees one
 * consistent copy of them. The display framebuffer is built in the constructor and rebuilt by
 * adoptBounds when the size changes. setDisplayFramebuffer builds it again if an earlier build
 * failed, and the destructor deletes it. recalculateViewGeometry turns the input size, the view
 * size and the fill mode into the quad drawn each frame.
 */
#include "src/Classes/MVLib/Lumio/Outputs/LumioView.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLDrawable.h"
#include "platform/ui/app/Screen.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

namespace {

// One row of eight texture coordinates per rotation mode, paired corner by corner with
// m_imageVertices. textureCoordinatesForRotation picks the row.
const GLfloat s_viewCoordinates[8][8] = {
    {0, 1, 1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 0, 1, 1}, {1, 1, 1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 1, 1},
    {1, 1, 0, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 1, 1, 0}, {1, 0, 0, 0, 1, 1, 0, 1},
};

}

LumioView::LumioView(const Rect& frame) : LumioView(frame, ui::Screen::main().scale()) {}

LumioView::LumioView(const Rect& frame, double contentScaleFactor)
    : ui::View(frame),
      m_contentScaleFactor(contentScaleFactor),
      m_drawable(std::make_shared<GLDrawable>()),
      m_boundsSize(bounds().size)
{
    m_drawable->setOpaque(true);
    m_drawable->setPixelSize(int(m_boundsSize.width * contentScaleFactor),
                             int(m_boundsSize.height * contentScaleFactor));
    // The layer's provider holds the drawable only weakly, so the layer cannot keep it alive. Once
    // it is gone, the layer gets an empty image.
    std::weak_ptr<GLDrawable> drawable = m_drawable;
    layer().setContentsProvider([drawable, contentScaleFactor]() -> Image {
        auto shown = drawable.lock();
        return shown ? shown->presentedImage(contentScaleFactor) : Image();
    });

    // The overlay starts at the full bounds, follows the view's size, lets touches through and
    // draws nothing itself.
    m_overView = std::make_shared<ui::View>(Rect(Point{}, m_boundsSize));
    m_overView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_overView->setUserInteractionEnabled(false);
    m_overView->setBackgroundColor(Color::clear());
    addSubview(m_overView);

    // Set up at once rather than later: nothing can draw into the view before it returns.
    runSynchronouslyOnVideoProcessingQueue([this] {
        m_displayProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            kLumioVertexShaderString, kLumioPassthroughFragmentShaderString, {}, __FILE__, __LINE__);
        m_displayPositionAttribute = GLint(m_displayProgram->attributeIndex("position"));
        m_displayTextureCoordinateAttribute = GLint(m_displayProgram->attributeIndex("inputTextureCoordinate"));
        m_displayInputTextureUniform = m_displayProgram->uniformIndex("inputImageTexture");
        createDisplayFramebuffer();
    });
}

LumioView::~LumioView()
{
    if (m_overView) {
        // Iterates over a copy, since removing a sublayer changes the list being walked.
        for (const std::shared_ptr<ui::Layer>& sublayer : std::vector(m_overView->layer().sublayers()))
            sublayer->removeFromSuperlayer();
        m_overView->removeFromSuperview();
        m_overView.reset();
    }
    // GL names are deleted on the queue, with the image processing context current. Waiting keeps
    // `this` valid for the block.
    runSynchronouslyOnVideoProcessingQueue([this] { destroyDisplayFramebuffer(); });
}

void LumioView::setFrame(const Rect& frame)
{
    ui::View::setFrame(frame);
    // setFrame also refits the overlay's sublayers; setBounds only adopts the size.
    adoptBounds();
    updateOverTransform();
}

void LumioView::setBounds(const Rect& bounds)
{
    ui::View::setBounds(bounds);
    adoptBounds();
}

void LumioView::setTransform(const AffineTransform& transform)
{
    ui::View::setTransform(transform);
    updateOverTransform();
}

void LumioView::updateOverTransform()
{
    if (!m_overView)
        return;
    const Rect full(Point{}, m_overView->bounds().size);
    for (const std::shared_ptr<ui::Layer>& sublayer : std::vector(m_overView->layer().sublayers()))
        sublayer->setFrame(full);
}

void LumioView::adoptBounds()
{
    const Size size = bounds().size;
    // The queue reads the size while it draws.
    runSynchronouslyOnVideoProcessingQueue([&] {
        // An unchanged size only rewrites the copy. A zero size is recorded but keeps the old
        // drawable and framebuffer. For example, 200x100 points at scale 2 give a 400x200 pixel
        // drawable.
        const bool resized = !(size == m_boundsSize);
        m_boundsSize = size;
        if (!resized || size == Size{})
            return;
        m_drawable->setPixelSize(int(size.width * m_contentScaleFactor), int(size.height * m_contentScaleFactor));
        destroyDisplayFramebuffer();
        createDisplayFramebuffer();
    });
}

void LumioView::createDisplayFramebuffer()
{
    LumioOpenGLESContext::useImageProcessingContext();
    std::shared_ptr<GLContext> context = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().context();
    m_displayFramebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, m_displayFramebuffer.get());
    m_displayRenderbuffer = GLRenderbufferName::generate();
    glBindRenderbuffer(GL_RENDERBUFFER, m_displayRenderbuffer.get());
    // The storage comes from the drawable, so its width and height are read back instead of
    // computed from the bounds.
    context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, m_drawable);
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    // A drawable without pixels leaves no framebuffer and keeps the previous m_sizeInPixels.
    // setDisplayFramebuffer then tries again on the next frame.
    if (width == 0 || height == 0) {
        destroyDisplayFramebuffer();
        return;
    }
    m_sizeInPixels = {double(width), double(height)};
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_displayRenderbuffer.get());
}

void LumioView::destroyDisplayFramebuffer()
{
    LumioOpenGLESContext::useImageProcessingContext();
    m_displayFramebuffer.reset();
    m_displayRenderbuffer.reset();
}

void LumioView::setDisplayFramebuffer()
{
    if (!m_displayFramebuffer)
        createDisplayFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, m_displayFramebuffer.get());
    glViewport(0, 0, GLsizei(m_sizeInPixels.width), GLsizei(m_sizeInPixels.height));
}

void LumioView::presentFramebuffer()
{
    if (!m_enabled)
        return;
    // Drawing may have bound another renderbuffer since creation; this binds the one belonging to
    // this view before presenting.
    glBindRenderbuffer(GL_RENDERBUFFER, m_displayRenderbuffer.get());
    LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().presentBufferForDisplay();
}

void LumioView::newFrameReadyAtTime(const MediaTime&, int)
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::setActiveShaderProgram(m_displayProgram);
        setDisplayFramebuffer();
        // The clear fills whatever the quad leaves uncovered, such as the bars of
        // PreserveAspectRatio.
        glClearColor(m_backgroundColorRed, m_backgroundColorGreen, m_backgroundColorBlue, m_backgroundColorAlpha);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The input goes on texture unit 4, and the sampler uniform is pointed at the same unit.
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, m_inputTextureForDisplay.name());
        glUniform1i(m_displayInputTextureUniform, 4);
        glVertexAttribPointer(GLuint(m_displayPositionAttribute), 2, GL_FLOAT, GL_FALSE, 0, m_imageVertices.data());
        glVertexAttribPointer(GLuint(m_displayTextureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                              textureCoordinatesForRotation(m_inputRotation));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        presentFramebuffer();
    });
}

void LumioView::setInputTexture(GLuint texture, int) { m_inputTextureForDisplay = GLTextureView(texture); }

void LumioView::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int)
{
    m_textureDelegate = std::move(delegate);
}

void LumioView::setInputSize(Size size, int)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        Size rotated = lumioRotatedSize(size, m_inputRotation);
        // The size is stored rotated, so a rotation that swaps the sides changes the fitted quad.
        // An equal size skips the recompute.
        if (!(rotated == m_inputImageSize)) {
            m_inputImageSize = rotated;
            recalculateViewGeometry();
        }
    });
}

void LumioView::setInputRotation(LumioRotationMode rotation, int)
{
    // While locked, the source's rotation is dropped and the one given to setInputRotationLocked
    // stays.
    if (m_canChangeRotation)
        m_inputRotation = rotation;
}

void LumioView::setInputRotationLocked(bool locked, LumioRotationMode rotation)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_canChangeRotation = !locked;
        m_inputRotation = rotation;
    });
}

Size LumioView::maximumOutputSize()
{
    const Size size = readOnVideoProcessingQueue([&] { return m_boundsSize; });
    // Points to pixels: 200x100 points at scale 2 report 400x200.
    return {size.width * m_contentScaleFactor, size.height * m_contentScaleFactor};
}

Size LumioView::sizeInPixels() const
{
    const auto [pixels, points] = readOnVideoProcessingQueue([&] { return std::pair(m_sizeInPixels, m_boundsSize); });
    // Before any renderbuffer was built, the pixel size is still zero, so it is computed from the
    // bounds and the scale instead.
    if (pixels == Size{})
        return {points.width * m_contentScaleFactor, points.height * m_contentScaleFactor};
    return pixels;
}

void LumioView::setFillMode(LumioFillMode fillMode)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_fillMode = fillMode;
        recalculateViewGeometry();
    });
}

void LumioView::recalculateViewGeometry()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        const Size view = m_boundsSize;
        const Rect inset = rectWithAspectRatioInsideRect(m_inputImageSize, Rect(Point{}, view));
        double sx = 1, sy = 1;
        // Scales are in normalised device coordinates, where 1 reaches the view's edge. Take a
        // 1920x1080 input in 100x100 points with a fitted inset of 100x56.25: fitting gives sx 1
        // and sy 0.5625, leaving bars above and below. Filling gives sx about 1.78 and sy 1, so
        // the sides run past the view and are cut off. Stretch keeps 1 and 1.
        if (m_fillMode == LumioFillModePreserveAspectRatio) {
            sx = inset.width() / view.width;
            sy = inset.height() / view.height;
        } else if (m_fillMode == LumioFillModePreserveAspectRatioAndFill) {
            sx = view.height / inset.height();
            sy = view.width / inset.width();
        }
        // A zero inset or view side divides to infinity or NaN, so the full quad is used until
        // both sizes are known.
        if (!std::isfinite(sx) || !std::isfinite(sy))
            sx = sy = 1;   // no input size yet, or no view size
        const GLfloat x = GLfloat(sx), y = GLfloat(sy);
        // Corners in triangle strip order: bottom left, bottom right, top left, top right.
        m_imageVertices = {-x, -y, x, -y, -x, y, x, y};
    });
}

std::array<GLfloat, 8> LumioView::imageVertices() const
{
    return readOnVideoProcessingQueue([&] { return m_imageVertices; });
}

void LumioView::setBackgroundColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_backgroundColorRed = red;
        m_backgroundColorGreen = green;
        m_backgroundColorBlue = blue;
        m_backgroundColorAlpha = alpha;
    });
}

const GLfloat* LumioView::textureCoordinatesForRotation(LumioRotationMode rotation)
{
    const int mode = int(rotation);
    // An out-of-range mode falls back to the first row instead of reading past the table.
    return s_viewCoordinates[mode >= 0 && mode < 8 ? mode : 0];
}
