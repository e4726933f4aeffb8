#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"

namespace dispatch {
class SerialQueue;
}
class GLContext;
class GLProgram;
class GLTextureCache;
class GLSharegroup;

// The process-wide owner of the pipeline's one OpenGL ES 2 context and of its serial processing queue
// "com.halvane.Lumio.openGLESContextQueue", with the cache of compiled shader programs and the device queries.
// The queue runs on a thread of its own; the context is made there and stays current there, so every GL call of
// the pipeline runs on the queue (the queries below hop there when called from elsewhere).
// A shader pair that does not link. The constructor of the filter or view using it throws it (across the
// processing queue to the caller), so a broken shader stops its user in every build instead of drawing nothing.
class LumioShaderLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LumioOpenGLESContext {
public:
    static constexpr const char* queueLabel = "com.halvane.Lumio.openGLESContextQueue";

    static LumioOpenGLESContext& sharedImageProcessingOpenGLESContext();
    static const void* contextKey();
    static dispatch::SerialQueue& sharedOpenGLESQueue();

    // Makes the shared context current on the calling thread, which must be the processing queue's.
    static void useImageProcessingContext();
    // The above, then makes the program the one in use unless it already is.
    static void setActiveShaderProgram(const std::shared_ptr<GLProgram>& program);

    static int maximumTextureSizeForThisDevice();
    static int maximumTextureUnitsForThisDevice();
    static bool deviceSupportsOpenGLESExtension(std::string_view extension);
    static bool deviceSupportsRedTextures();
    static bool deviceSupportsFramebufferReads();
    // Unchanged when both sides are below the maximum texture size, else scaled to fit it (not rounded).
    static Size sizeThatFitsWithinATextureForSize(Size pointSize);
    static Size sizeThatFitsWithinATextureForSize(Size pointSize, int maximumTextureSize);
    static bool supportsFastTextureUpload() { return true; }

    // Whether the application is active: presentation happens only then. Answers YES until the application
    // gives its own answer.
    static void setApplicationActiveQuery(std::function<bool()> isActive);
    static bool applicationIsActive();

    // Presents the bound renderbuffer (GL_RENDERBUFFER) into its drawable while the application is active.
    void presentBufferForDisplay();

    // The cached program for the pair of texts, created (compiled, not linked) when absent.
    std::shared_ptr<GLProgram> programForVertexShaderString(const std::string& vertexShader,
                                                            const std::string& fragmentShader);
    // Runs the standard set-up of a drawing class's program once it is created: context current, the cached
    // program, linked with "position" (0), "inputTextureCoordinate" (1) and `extraAttributes` when it is new,
    // made active with the two attribute arrays enabled. A link failure throws LumioShaderLinkError naming
    // `sourceFile` ("Filter shader link failed"), and the pair leaves the cache. On the processing queue.
    std::shared_ptr<GLProgram> setUpProgram(const std::string& vertexShader, const std::string& fragmentShader,
                                            const std::vector<std::string>& extraAttributes, const char* sourceFile,
                                            int sourceLine);

    // Only before the context exists; later it is an assertion failure and has no effect.
    void useSharegroup(std::shared_ptr<GLSharegroup> sharegroup);
    std::shared_ptr<GLContext> createContext();
    // Created on first call (on the processing queue).
    std::shared_ptr<GLContext> context();

    // A texture cache (Core Video's) on the shared context whose GL work runs on the processing queue.
    Result<std::shared_ptr<GLTextureCache>> createTextureCache();

    std::shared_ptr<GLProgram> currentShaderProgram() const { return m_currentShaderProgram; }
    void setCurrentShaderProgram(std::shared_ptr<GLProgram> program) { m_currentShaderProgram = std::move(program); }
    dispatch::SerialQueue& contextQueue() { return *m_contextQueue; }

private:
    LumioOpenGLESContext();

    std::shared_ptr<dispatch::SerialQueue> m_contextQueue;
    // The rest is touched only on the processing queue, except m_sharegroup and m_context under m_mutex.
    std::map<std::string, std::shared_ptr<GLProgram>> m_shaderProgramCache;
    std::shared_ptr<GLProgram> m_currentShaderProgram;
    mutable std::mutex m_mutex;
    std::shared_ptr<GLSharegroup> m_sharegroup;
    std::shared_ptr<GLContext> m_context;
};
