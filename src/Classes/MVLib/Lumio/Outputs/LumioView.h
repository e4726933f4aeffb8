#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/foundation/Geometry.h"
#include "platform/gl/GLName.h"
#include "platform/gl/GLTextureView.h"
#include "platform/ui/views/View.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"

class GLDrawable;
class GLProgram;

// How the on-screen view fits its input.
enum LumioFillMode : int {
    LumioFillModeStretch = 0,                      // fills the view, the aspect ratio not kept
    LumioFillModePreserveAspectRatio = 1,          // fits inside the view, bars around it
    LumioFillModePreserveAspectRatioAndFill = 2,   // fills the view keeping the aspect ratio, the overflow cut off
};

// A view of the toolkit that shows its input texture, at the end of a graph: draws it, fitted by the fill mode and
// cleared around with the background colour, into a display framebuffer whose renderbuffer takes its storage
// from the view's drawable, and presents it there while enabled and while the application is active. The view's
// layer draws the last presented frame, so the view shows in its window and in renders of its tree. An overlay
// view (overView) lies over the picture; its sublayers are kept at its full size. Geometry is in points; the
// drawable has bounds times the content scale factor in pixels.
class LumioView : public ui::View, public LumioInput {
public:
    ~LumioView() override;

    const std::shared_ptr<GLDrawable>& drawable() const { return m_drawable; }
    // A new size rebuilds the display framebuffer; the geometry is recomputed by recalculateViewGeometry.
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void setTransform(const AffineTransform& transform) override;
    double contentScaleFactor() const { return m_contentScaleFactor; }

    const std::shared_ptr<ui::View>& overView() const { return m_overView; }
    void setOverView(std::shared_ptr<ui::View> overView) { m_overView = std::move(overView); }
    // Every sublayer of the overlay's layer gets the overlay's full size.
    void updateOverTransform();

    // LumioInput.
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(Size size, int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    Size maximumOutputSize() override;
    void endProcessing() override {}
    bool shouldIgnoreUpdatesToThisTarget() const override { return false; }
    bool enabled() const override { return m_enabled; }
    void conserveMemoryForNextFrame() override {}
    bool wantsMonochromeInput() override { return false; }
    void setCurrentlyReceivingMonochromeInput(bool) override {}

    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Locked, input rotations from the source are ignored; the rotation is set either way.
    void setInputRotationLocked(bool locked, LumioRotationMode rotation);
    LumioRotationMode inputRotation() const { return m_inputRotation; }
    LumioFillMode fillMode() const { return m_fillMode; }
    void setFillMode(LumioFillMode fillMode);
    void recalculateViewGeometry();
    void setBackgroundColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    using ui::View::setBackgroundColor;
    // The renderbuffer's size once known, else maximumOutputSize().
    Size sizeInPixels() const;
    Size inputImageSize() const { return m_inputImageSize; }
    // The quad's four vertex positions in drawing order (bottom left, bottom right, top left, top right).
    std::array<GLfloat, 8> imageVertices() const;

    // On the processing queue.
    void createDisplayFramebuffer();
    void destroyDisplayFramebuffer();
    void setDisplayFramebuffer();
    void presentFramebuffer();

    // The view's coordinates for the rotation: its rows run the other way from a filter's.
    static const GLfloat* textureCoordinatesForRotation(LumioRotationMode rotation);

protected:
    // At the main screen's scale.
    explicit LumioView(const Rect& frame);
    LumioView(const Rect& frame, double contentScaleFactor);

private:
    // After the bounds changed on the caller's thread: the queue's copy, the drawable and the framebuffer follow.
    void adoptBounds();

    double m_contentScaleFactor;
    std::shared_ptr<GLDrawable> m_drawable;
    std::shared_ptr<ui::View> m_overView;
    Size m_boundsSize;   // the bounds' size as the processing queue reads it

    // Touched on the processing queue.
    LumioRotationMode m_inputRotation = LumioNoRotation;
    bool m_canChangeRotation = true;
    std::weak_ptr<LumioTextureDelegate> m_textureDelegate;
    GLTextureView m_inputTextureForDisplay;   // the source's output, borrowed
    GLRenderbufferName m_displayRenderbuffer;
    GLFramebufferName m_displayFramebuffer;
    std::shared_ptr<GLProgram> m_displayProgram;
    GLint m_displayPositionAttribute = 0;
    GLint m_displayTextureCoordinateAttribute = 1;
    GLint m_displayInputTextureUniform = -1;
    Size m_inputImageSize;
    std::array<GLfloat, 8> m_imageVertices{-1, -1, 1, -1, -1, 1, 1, 1};
    GLfloat m_backgroundColorRed = 0;
    GLfloat m_backgroundColorGreen = 0;
    GLfloat m_backgroundColorBlue = 0;
    GLfloat m_backgroundColorAlpha = 1;
    std::atomic<bool> m_enabled = true;
    LumioFillMode m_fillMode = LumioFillModePreserveAspectRatio;
    Size m_sizeInPixels;
};
