#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

class GLCacheTexture;
class GLProgram;
class GLTextureCache;
class PixelBuffer;

using LumioVector3 = std::array<GLfloat, 3>;
using LumioVector4 = std::array<GLfloat, 4>;
using LumioMatrix3x3 = std::array<GLfloat, 9>;    // three rows of three
using LumioMatrix4x4 = std::array<GLfloat, 16>;   // four rows of four

// One shader pass: draws its input texture through its fragment shader into a framebuffer of its own and hands
// the result to its targets. The base of every kernel. A kernel passes its fragment shader (reading
// "inputImageTexture" at "textureCoordinate") to the constructor and declares each uniform once, as a LumioUniform
// member, which stores its values with the setters below; they keep each value and replay it before every draw:
// programs are shared between filters with the same shader texts, so a value set on the program alone would leak to
// the others.
//
// The framebuffer has the input's size, capped for large inputs: a landscape input at least 1920 pixels wide fits
// inside 1920 x 1444 and any other input at least 1444 pixels wide inside 1444 x 1920, keeping its aspect ratio
// (a 4:3 input gets the cap itself); targets are told the input's size.
class LumioFilter : public LumioOutput, public LumioInput {
public:
    // The text of the bundle's fragment shader resource of that name (type "fsh"); empty, with a log line, when
    // it is missing, so that the program fails to link.
    static std::string fragmentShaderFromFile(const std::string& name);
    ~LumioFilter() override;

    // Runs right after a framebuffer has been made for that size; kernels that depend on it override it.
    virtual void setupFilterForSize(Size filterFrameSize);

    // LumioInput.
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(Size size, int textureIndex) override;
    void setInputSizeIsTextureSize(int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    Size maximumOutputSize() override;
    void endProcessing() override;
    bool shouldIgnoreUpdatesToThisTarget() const override { return LumioOutput::shouldIgnoreUpdatesToThisTarget(); }
    bool enabled() const override { return LumioOutput::enabled(); }
    void conserveMemoryForNextFrame() override;
    bool wantsMonochromeInput() override { return false; }
    void setCurrentlyReceivingMonochromeInput(bool monochrome) override
    {
        m_currentlyReceivingMonochromeInput = monochrome;
    }
    bool currentlyReceivingMonochromeInput() const { return m_currentlyReceivingMonochromeInput; }

    // Rendering and hand-over.
    virtual void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                             GLuint sourceTexture);
    virtual void informTargetsAboutNewFrameAtTime(const MediaTime& frameTime);
    // Hands the input on unrendered (for a stage that is the identity).
    void passFrameAtTime(const MediaTime& frameTime) { passTextureAtTime(m_filterSourceTexture.name(), frameTime); }
    // Hands `texture`, one of the inputs, on unrendered as the output.
    void passTextureAtTime(GLuint texture, const MediaTime& frameTime);
    virtual bool canPassFrame() { return false; }
    virtual Size outputFrameSize() const { return m_inputTextureSize; }
    virtual Size sizeOfFBO();
    virtual void releaseInputTexturesIfNeeded();

    // Framebuffer and texture.
    virtual void createFilterFBOofSize(Size currentFBOSize);
    virtual void destroyFilterFBO();
    virtual void setFilterFBO();
    // Binds the framebuffer that read-back reads.
    virtual void setOutputFBO();
    virtual void recreateFilterFBO();
    void deleteOutputTexture() override;
    void cleanupOutputImage() override;
    void prepareForImageCapture() override;
    std::shared_ptr<PixelBuffer> renderTarget() const { return m_renderTarget; }

    // Read-back of the framebuffer at sizeOfFBO(): a copy made with glReadPixels, or, once prepared for image
    // capture, the pixel buffer's bytes (read back into it when it is locked). Either way the image owns its
    // pixels, so rendering goes on while it lives. A null image before the first frame.
    using LumioOutput::newCGImageFromCurrentlyProcessedOutputWithOrientation;
    Image newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation) override;

    // Sizes and geometry.
    void forceProcessingAtSize(Size frameSize) override;
    void forceProcessingAtSizeRespectingAspectRatio(Size frameSize) override;
    virtual Size rotatedSize(Size sizeToRotate, int textureIndex);
    static Point rotatedPoint(Point pointToRotate, LumioRotationMode rotation);
    // Four coordinate pairs for the quad's vertices in drawing order (bottom left, bottom right, top left, top
    // right); an unknown mode draws unrotated.
    static const GLfloat* textureCoordinatesForRotation(LumioRotationMode rotation);
    static const GLfloat* imageVertices();
    void setBackgroundColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);

    // Uniforms, by location in `program` (the filter's own when null): each value is kept and replayed before
    // every draw. From other threads they take effect on the queue in call order.
    void setFloat(GLfloat value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setInteger(GLint value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setPoint(Point value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setSize(Size value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setVec3(const LumioVector3& value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setVec4(const LumioVector4& value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setMatrix3f(const LumioMatrix3x3& value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    void setMatrix4f(const LumioMatrix4x4& value, GLint uniform, std::shared_ptr<GLProgram> program = nullptr);
    // The floats are copied: the caller's array may change or go once the call returns.
    void setFloatArray(const GLfloat* values, size_t length, GLint uniform,
                       std::shared_ptr<GLProgram> program = nullptr);

    // By name in the filter's program.
    void setInteger(GLint value, const std::string& uniformName);
    void setFloat(GLfloat value, const std::string& uniformName);
    void setSize(Size value, const std::string& uniformName);
    void setPoint(Point value, const std::string& uniformName);
    void setFloatVec3(const LumioVector3& value, const std::string& uniformName);
    void setFloatVec4(const LumioVector4& value, const std::string& uniformName);
    void setFloatArray(const GLfloat* values, size_t length, const std::string& uniformName);

    // A uniform a kernel declares as a LumioUniform member: its location in `program` (the filter's own when
    // null), -1 with an error logged for a name the shader texts do not declare. The filter lists it by name. An
    // optional one (of a base class whose kernels' shaders do not all have it) that the texts do not declare is
    // -1, silently, and not listed.
    GLint declareUniform(const std::string& name, const std::shared_ptr<GLProgram>& program, bool optional = false);
    struct DeclaredUniform {
        std::string name;
        GLint location = -1;   // -1: undeclared, or dropped from the linked program for never being read
    };
    const std::vector<DeclaredUniform>& declaredUniforms() const { return m_declaredUniforms; }

    // Keeps `callback` for the location (replacing an earlier one) and runs it once now. On the queue.
    virtual void setAndExecuteUniformStateCallbackAtIndex(GLint uniform, const std::shared_ptr<GLProgram>& program,
                                                          std::function<void()> callback);
    // Replays the kept uniform values (of the filter's one program here). On the queue.
    virtual void setUniformsForProgramAtIndex(unsigned programIndex);

    bool preventRendering() const { return m_preventRendering; }
    void setPreventRendering(bool prevent) { m_preventRendering = prevent; }
    LumioRotationMode inputRotation() const { return m_inputRotation; }
    bool preparedToCaptureImage() const { return m_preparedToCaptureImage; }
    const std::shared_ptr<GLProgram>& filterProgram() const { return m_filterProgram; }
    GLuint filterFramebuffer() const { return m_filterFramebuffer.get(); }
    GLuint filterSourceTexture() const { return m_filterSourceTexture.name(); }

protected:
    // `extraAttributes` are bound after "position" (0) and "inputTextureCoordinate" (1), before the link.
    LumioFilter(const std::string& vertexShader, const std::string& fragmentShader,
                const std::vector<std::string>& extraAttributes = {});
    explicit LumioFilter(const std::string& fragmentShader);
    LumioFilter();   // pass-through

    // The start of a one-pass draw: the filter's program active, its framebuffer bound, its uniforms replayed,
    // the background cleared.
    void prepareFirstPass();
    // Whether every texture read of the first pass lands on a texel's centre when texels lie one to one on pixels,
    // so that nearest sampling reads what linear filtering would: a program that reads only at the drawn pixel.
    virtual bool readsAtTexelCentres() const { return m_samplesAtDrawnPixel; }
    // Whether a draw of the standard quad at these texture coordinates lays each texel of a texture of that size
    // (as turned by `rotation`; known to be the texture's own) on exactly one output pixel, and the program reads
    // only at texel centres then (readsAtTexelCentres).
    bool drawsTexelsOneToOne(const GLfloat* vertices, const GLfloat* textureCoordinates, LumioRotationMode rotation,
                             Size rotatedTextureSize, bool sizeIsTextureSize);
    // Binds `framebuffer` with the viewport of sizeOfFBO(), made first by `create` (then setupFilterForSize).
    void bindFramebuffer(const GLFramebufferName& framebuffer, const std::function<void(Size)>& create);
    // Makes `framebuffer` drawing into `texture` of `size`: a pixel buffer's texture (onPixelBuffer) or plain
    // storage in `texture` (made when empty); then the targets get the new texture. On the queue, context current.
    void createFramebuffer(GLFramebufferName& framebuffer, GLTexture& texture, Size size, bool onPixelBuffer,
                           const char* sourceFile);
    // The part of informTargetsAboutNewFrameAtTime after the completion block: releases the input when conserving
    // memory, then hands the frame to every target but the one to ignore.
    void handFrameToTargets(const MediaTime& frameTime);
    // Runs `work` on the queue with this filter: at once (waiting) while the filter is still being made, else
    // asynchronously, skipped when the filter has gone by then.
    void runOnQueueWithThisFilter(std::function<void(LumioFilter&)> work);
    // Makes a pixel-buffer backed texture for the framebuffer (the path after prepareForImageCapture); returns it
    // borrowed (the filter keeps its owner), naming `sourceFile` in the assertions.
    GLTextureView createPixelBufferRenderTexture(Size size, const char* sourceFile);
    // Releases that texture, its pixel buffer and cache; `texture`, when it borrows that texture, becomes empty.
    void releasePixelBufferRenderTexture(GLTexture& texture);
    // The filter's program, context current: position and texture-coordinate attributes, the input texture on
    // `textureUnit`, the quad drawn as a triangle strip.
    void drawQuad(GLint positionAttribute, GLint textureCoordinateAttribute, const GLfloat* vertices,
                  const GLfloat* textureCoordinates, GLint samplerUniform, GLuint texture, int textureUnit);

    GLTextureView m_filterSourceTexture;   // the source's output, borrowed
    GLFramebufferName m_filterFramebuffer;
    std::shared_ptr<GLProgram> m_filterProgram;
    GLint m_filterPositionAttribute = 0;
    GLint m_filterTextureCoordinateAttribute = 0;
    GLint m_filterInputTextureUniform = -1;
    GLfloat m_backgroundColorRed = 0;
    GLfloat m_backgroundColorGreen = 0;
    GLfloat m_backgroundColorBlue = 0;
    GLfloat m_backgroundColorAlpha = 0;
    bool m_preparedToCaptureImage = false;
    std::shared_ptr<GLTextureCache> m_filterTextureCache;
    std::shared_ptr<PixelBuffer> m_renderTarget;
    std::shared_ptr<GLCacheTexture> m_renderTexture;
    LumioRotationMode m_inputRotation = LumioNoRotation;
    bool m_currentlyReceivingMonochromeInput = false;
    std::map<GLint, std::function<void()>> m_uniformStateRestorationBlocks;
    bool m_preventRendering = false;
    bool m_inputSizeIsTextureSize = false;

private:
    std::vector<DeclaredUniform> m_declaredUniforms;
    bool m_samplesAtDrawnPixel = false;
    bool m_targetsHoldPassedTexture = false;
    Size m_filterFramebufferSize;   // of the output texture, while the framebuffer lives
};
