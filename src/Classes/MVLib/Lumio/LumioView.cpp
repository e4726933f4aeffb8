/*
 * Draws the input texture on screen through a renderbuffer backed by the view's drawable layer. GL
 * work and most setting changes run synchronously on the video processing queue, so changes made
 * from other threads are ordered with drawing. The input size and fill mode feed
 * recalculateViewGeometry, which scales the quad's vertices. The input rotation picks the row of
 * texture coordinates. The framebuffer is created lazily and rebuilt when the view is resized.
 */
#include "src/Classes/MVLib/Lumio/LumioView.h"

#include <cmath>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLDrawable.h"
#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/LumioShaders.h"

namespace {

// Eight rows of four x,y pairs, one row for each rotation mode value from 0 to 7, picked by
// textureCoordinatesForRotation.
const GLfloat s_viewCoordinates[8][8] = {
    {0, 1, 1, 1, 0, 0, 1, 0},
    {0, 0, 0, 1, 1, 0, 1, 1},
    {1, 1, 1, 0, 0, 1, 0, 0},
    {0, 0, 1, 0, 0, 1, 1, 1},
    {1, 1, 0, 1, 1, 0, 0, 0},
    {1, 0, 1, 1, 0, 0, 0, 1},
    {0, 1, 0, 0, 1, 1, 1, 0},
    {1, 0, 0, 0, 1, 1, 0, 1},
};

}

LumioView::LumioView(const Rect& frame, double contentScaleFactor)
    : m_frame(frame)
    , m_contentScaleFactor(contentScaleFactor)
    , m_layer(std::make_shared<GLDrawable>())
{
    m_layer->setOpaque(true);
    // The pixel size is the point size times the scale, truncated; for example, 320×480 at scale 2
    // gives 640×960.
    m_layer->setPixelSize(int(frame.width() * contentScaleFactor), int(frame.height() * contentScaleFactor));
    // Set up at once rather than later: nothing can draw into the view before it returns.
    runSynchronouslyOnVideoProcessingQueue([this] {
        m_displayProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            kLumioVertexShaderString, kLumioPassthroughFragmentShaderString, {}, __FILE__, __LINE__);
        m_displayPositionAttribute = GLint(m_displayProgram->attributeIndex("position"));
        m_displayTextureCoordinateAttribute = GLint(m_displayProgram->attributeIndex("inputTextureCoordinate"));
        m_displayInputTextureUniform = m_displayProgram->uniformIndex("inputImageTexture");
        // The renderbuffer takes its storage, and so its size, from the layer.
        createDisplayFramebuffer();
    });
}

LumioView::~LumioView()
{
    // GL objects are freed on the queue whose context owns them.
    runSynchronouslyOnVideoProcessingQueue([this] { destroyDisplayFramebuffer(); });
}

void LumioView::setFrame(const Rect& frame)
{
    // The queue reads the bounds while it draws.
    runSynchronouslyOnVideoProcessingQueue([&] {
        // A move alone only updates m_frame. A zero size skips the rebuild, because a drawable
        // with no pixels gives a zero-sized renderbuffer.
        const bool resized = !(frame.size == m_frame.size);
        m_frame = frame;
        if (!resized || frame.size == Size{})
            return;
        m_layer->setPixelSize(int(frame.width() * m_contentScaleFactor), int(frame.height() * m_contentScaleFactor));
        destroyDisplayFramebuffer();
        createDisplayFramebuffer();
    });
}

// The size is read back from the renderbuffer rather than taken from the frame. A zero width or
// height tears the objects down and leaves m_sizeInPixels unchanged, and setDisplayFramebuffer
// retries at the next frame.
void LumioView::createDisplayFramebuffer()
{
    LumioOpenGLESContext::useImageProcessingContext();
    std::shared_ptr<GLContext> context = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().context();
    glGenFramebuffers(1, &m_displayFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_displayFramebuffer);
    glGenRenderbuffers(1, &m_displayRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_displayRenderbuffer);
    context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, m_layer);
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    if (width == 0 || height == 0) {
        destroyDisplayFramebuffer();
        return;
    }
    m_sizeInPixels = {double(width), double(height)};
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_displayRenderbuffer);
}

void LumioView::destroyDisplayFramebuffer()
{
    LumioOpenGLESContext::useImageProcessingContext();
    // Zero handles are skipped, so calling this twice, or before creation, deletes nothing.
    if (m_displayFramebuffer) {
        glDeleteFramebuffers(1, &m_displayFramebuffer);
        m_displayFramebuffer = 0;
    }
    if (m_displayRenderbuffer) {
        glDeleteRenderbuffers(1, &m_displayRenderbuffer);
        m_displayRenderbuffer = 0;
    }
}

void LumioView::setDisplayFramebuffer()
{
    if (!m_displayFramebuffer)
        createDisplayFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, m_displayFramebuffer);
    // The viewport covers the whole renderbuffer.
    glViewport(0, 0, GLsizei(m_sizeInPixels.width), GLsizei(m_sizeInPixels.height));
}

void LumioView::presentFramebuffer()
{
    // When the view is disabled the frame is still drawn but not presented.
    if (!m_enabled)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, m_displayRenderbuffer);
    LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().presentBufferForDisplay();
}

// Each frame clears to the background colour, binds the input texture to unit 4, and draws a
// four-vertex triangle strip. The strip uses m_imageVertices and the coordinates for the current
// rotation. The time and the index are ignored.
void LumioView::newFrameReadyAtTime(const MediaTime&, int)
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::setActiveShaderProgram(m_displayProgram);
        setDisplayFramebuffer();
        glClearColor(m_backgroundColorRed, m_backgroundColorGreen, m_backgroundColorBlue, m_backgroundColorAlpha);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, m_inputTextureForDisplay);
        // The uniform must name the same unit, 4, that the texture was bound to.
        glUniform1i(m_displayInputTextureUniform, 4);
        glVertexAttribPointer(GLuint(m_displayPositionAttribute), 2, GL_FLOAT, GL_FALSE, 0, m_imageVertices.data());
        glVertexAttribPointer(GLuint(m_displayTextureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
            textureCoordinatesForRotation(m_inputRotation));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        presentFramebuffer();
    });
}

void LumioView::setInputTexture(GLuint texture, int)
{
    // The texture is only stored and is drawn at the next newFrameReadyAtTime.
    m_inputTextureForDisplay = texture;
}

void LumioView::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int)
{
    m_textureDelegate = std::move(delegate);
}

void LumioView::setInputSize(Size size, int)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // The size is turned for the current rotation before it is compared. The geometry is
        // recalculated only when the turned size changes.
        Size rotated = lumioRotatedSize(size, m_inputRotation);
        if (!(rotated == m_inputImageSize)) {
            m_inputImageSize = rotated;
            recalculateViewGeometry();
        }
    });
}

void LumioView::setInputRotation(LumioRotationMode rotation, int)
{
    // While the rotation is locked, rotations from upstream are ignored. This runs off the queue.
    if (m_canChangeRotation)
        m_inputRotation = rotation;
}

void LumioView::setInputRotationLocked(bool locked, LumioRotationMode rotation)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Locking also sets the rotation that is then held.
        m_canChangeRotation = !locked;
        m_inputRotation = rotation;
    });
}

Size LumioView::maximumOutputSize()
{
    return {m_frame.width() * m_contentScaleFactor, m_frame.height() * m_contentScaleFactor};
}

Size LumioView::sizeInPixels() const
{
    // Before any framebuffer exists the size is zero, and the frame size times the scale is used
    // instead.
    const Size size = readOnVideoProcessingQueue([&] { return m_sizeInPixels; });
    if (size == Size{})
        return {m_frame.width() * m_contentScaleFactor, m_frame.height() * m_contentScaleFactor};
    return size;
}

void LumioView::setFillMode(LumioFillMode fillMode)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_fillMode = fillMode;
        recalculateViewGeometry();
    });
}

// The vertices are in normalized device coordinates, so a factor of 1 spans the whole view.
// Example: in a 320×480 view with a 320×240 inset, preserving the aspect ratio gives sx=1 and
// sy=0.5. Filling gives sx=480/240=2 and sy=320/320=1, which crops the sides. Other fill modes
// keep 1,1.
void LumioView::recalculateViewGeometry()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        const Size view = bounds().size;
        const Rect inset = rectWithAspectRatioInsideRect(m_inputImageSize, bounds());
        double sx = 1, sy = 1;
        if (m_fillMode == LumioFillModePreserveAspectRatio) {
            sx = inset.width() / view.width;
            sy = inset.height() / view.height;
        } else if (m_fillMode == LumioFillModePreserveAspectRatioAndFill) {
            sx = view.height / inset.height();
            sy = view.width / inset.width();
        }
        if (!std::isfinite(sx) || !std::isfinite(sy))
            sx = sy = 1;   // no input size yet, or no view size
        const GLfloat x = GLfloat(sx), y = GLfloat(sy);
        m_imageVertices = {-x, -y, x, -y, -x, y, x, y};
    });
}

std::array<GLfloat, 8> LumioView::imageVertices() const
{
    // The vertices are read on the queue so the read does not race with drawing.
    return readOnVideoProcessingQueue([&] { return m_imageVertices; });
}

void LumioView::setBackgroundColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // The new colour takes effect at the next clear.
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
    // A mode outside 0 to 7 falls back to row 0.
    return s_viewCoordinates[mode >= 0 && mode < 8 ? mode : 0];
}
