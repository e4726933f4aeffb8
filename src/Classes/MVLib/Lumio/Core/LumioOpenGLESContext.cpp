/*
 * Owns the pipeline's one GL context and the serial queue it lives on, and routes GL work there.
 * The constructor tags the queue; context() creates the context lazily, only on the queue, and
 * publishes it under m_mutex so other threads can read it. Device queries and presentation hop to
 * the queue through onQueue or runWithContextCurrent, making the context current first.
 * setUpProgram combines the program cache and setActiveShaderProgram: it fetches or compiles a
 * program, links it once with the standard attributes, and activates it, dropping it from the
 * cache when linking fails. useSharegroup must run before the first context() call, since creation
 * reads the share group only then.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLSharegroup.h"
#include "platform/gl/GLTextureCache.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

// Only the address matters: it is unique in the process, so contextKey() cannot clash with another
// key, and the stored 0 is never read.
const int s_contextKeyStorage = 0;   // its address is the queue-specific key

std::string programCacheKey(const std::string& vertexShader, const std::string& fragmentShader)
{
    // Both texts joined form the key, so one vertex shader with two fragment shaders gives two
    // entries, and one pair used by several filters shares one GLProgram.
    return "V: " + vertexShader + " - F: " + fragmentShader;
}

std::mutex s_activeQueryMutex;   // guards s_activeQuery
std::function<bool()> s_activeQuery;

// Runs `query` on the processing queue with the context current. Values read once are kept in statics inside the
// queries, which are only ever initialised on the queue: a thread waiting for the queue never holds one.
// GL work of the pipeline's context from anywhere: on the processing queue, the context current.
void runWithContextCurrent(const std::function<void()>& work)
{
    // Used as the executor of the context and of texture caches: GL work handed to it runs on the
    // queue with the shared context current, since GL calls act only on the context current on the
    // calling thread.
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        work();
    });
}

template<typename T>
T onQueue(const std::function<T()>& query)
{
    // The context is made current before the query runs, so the GL queries below read the shared
    // context's limits.
    return readOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        return query();
    });
}

}

LumioOpenGLESContext::LumioOpenGLESContext() : m_contextQueue(dispatch::SerialQueue::create(queueLabel))
{
    // Associates this object with the queue under contextKey(), so the queue can be recognised by
    // that key.
    m_contextQueue->setSpecific(contextKey(), this);
    // The queue and its context outlive everything else, so the queue's work must end before the exit destroys what
    // it uses: Mesa's and LLVM's statics go with the process's others, and a render still running would meet them
    // freed. The application's end (and every test binary's) ends it with the global queues.
    dispatch::shutDownWithTheQueues(m_contextQueue);
}

LumioOpenGLESContext& LumioOpenGLESContext::sharedImageProcessingOpenGLESContext()
{
    // Never torn down: the queue's thread and every GL object of the pipeline live as long as the process.
    static LumioOpenGLESContext* shared = new LumioOpenGLESContext;
    return *shared;
}

const void* LumioOpenGLESContext::contextKey() { return &s_contextKeyStorage; }

dispatch::SerialQueue& LumioOpenGLESContext::sharedOpenGLESQueue()
{
    return sharedImageProcessingOpenGLESContext().contextQueue();
}

void LumioOpenGLESContext::useImageProcessingContext()
{
    LumioOpenGLESContext& shared = sharedImageProcessingOpenGLESContext();
    ZASSERT(isOnVideoProcessingQueue(), "The shared OpenGL ES context is used off its processing queue");
    std::shared_ptr<GLContext> context = shared.context();
    // makeCurrent is skipped when the context is already current on this thread, which is the
    // usual case after the first call. A failed makeCurrent is only logged, and the function
    // returns normally.
    if (context && GLContext::current() != context.get()) {
        Result<void> made = context->makeCurrent();
        if (!made.ok())
            zlog::error("Lumio: ", made.error().message);
    }
}

void LumioOpenGLESContext::setActiveShaderProgram(const std::shared_ptr<GLProgram>& program)
{
    LumioOpenGLESContext& shared = sharedImageProcessingOpenGLESContext();
    useImageProcessingContext();
    // shared_ptr equality compares the object, so setting the same program twice calls use() only
    // once. A null program is remembered, but nothing is bound.
    if (shared.m_currentShaderProgram != program) {
        shared.m_currentShaderProgram = program;
        if (program)
            program->use();
    }
}

int LumioOpenGLESContext::maximumTextureSizeForThisDevice()
{
    return onQueue<int>([] {
        // Read from GL once per process and kept. The texture-unit count below is asked of GL on
        // every call.
        static const int size = [] {
            GLint value = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
            return int(value);
        }();
        return size;
    });
}

int LumioOpenGLESContext::maximumTextureUnitsForThisDevice()
{
    return onQueue<int>([] {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
        return int(value);
    });
}

bool LumioOpenGLESContext::deviceSupportsOpenGLESExtension(std::string_view extension)
{
    return onQueue<bool>([&] {
        std::shared_ptr<GLContext> context = sharedImageProcessingOpenGLESContext().context();
        return context && context->supportsExtension(extension);
    });
}

bool LumioOpenGLESContext::deviceSupportsRedTextures()
{
    return onQueue<bool>([] {
        static const bool supported = deviceSupportsOpenGLESExtension("GL_EXT_texture_rg");
        return supported;
    });
}

bool LumioOpenGLESContext::deviceSupportsFramebufferReads()
{
    return onQueue<bool>([] {
        static const bool supported = deviceSupportsOpenGLESExtension("GL_EXT_shader_framebuffer_fetch");
        return supported;
    });
}

Size LumioOpenGLESContext::sizeThatFitsWithinATextureForSize(Size pointSize)
{
    return sizeThatFitsWithinATextureForSize(pointSize, maximumTextureSizeForThisDevice());
}

Size LumioOpenGLESContext::sizeThatFitsWithinATextureForSize(Size pointSize, int maximumTextureSize)
{
    // With a maximum of 4096, 8000×2000 has a side over the limit and the wider width, so it
    // becomes 4096×1024 (2000·4096/8000). A side exactly at the maximum also takes this path, and
    // 4096×100 comes out as 4096×100.
    const double m = maximumTextureSize;
    if (pointSize.width < m && pointSize.height < m)
        return pointSize;
    if (pointSize.width > pointSize.height)
        return {m, pointSize.height * m / pointSize.width};
    // Taller or square sizes scale by height: 5000×5000 gives 4096×4096.
    return {pointSize.width * m / pointSize.height, m};
}

bool LumioOpenGLESContext::applicationIsActive()
{
    std::lock_guard lock(s_activeQueryMutex);
    // The query runs while the mutex is held, so a replacement set from another thread waits until
    // the query returns.
    return !s_activeQuery || s_activeQuery();
}

void LumioOpenGLESContext::setApplicationActiveQuery(std::function<bool()> isActive)
{
    std::lock_guard lock(s_activeQueryMutex);
    s_activeQuery = std::move(isActive);
}

void LumioOpenGLESContext::presentBufferForDisplay()
{
    // Checked on the calling thread before hopping, so an inactive application never waits for the
    // queue.
    if (!applicationIsActive())
        return;
    runSynchronouslyOnVideoProcessingQueue([this] {
        useImageProcessingContext();
        if (std::shared_ptr<GLContext> shared = context())
            shared->presentRenderbuffer(GL_RENDERBUFFER);
    });
}

std::shared_ptr<GLProgram> LumioOpenGLESContext::programForVertexShaderString(const std::string& vertexShader,
                                                                              const std::string& fragmentShader)
{
    std::string key = programCacheKey(vertexShader, fragmentShader);
    auto found = m_shaderProgramCache.find(key);
    if (found != m_shaderProgramCache.end())
        return found->second;
    // Created but not linked; setUpProgram links it the first time it finds it uninitialized.
    auto program = std::make_shared<GLProgram>(vertexShader, fragmentShader);
    m_shaderProgramCache.emplace(std::move(key), program);
    return program;
}

std::shared_ptr<GLProgram> LumioOpenGLESContext::setUpProgram(const std::string& vertexShader,
                                                              const std::string& fragmentShader,
                                                              const std::vector<std::string>& extraAttributes,
                                                              const char* sourceFile, int sourceLine)
{
    useImageProcessingContext();
    std::shared_ptr<GLProgram> program = programForVertexShaderString(vertexShader, fragmentShader);
    // Attributes are added before link, in this fixed order, only for a program not yet
    // initialized. A cached, initialized program skips straight to activation.
    if (!program->initialized()) {
        program->addAttribute("position");
        program->addAttribute("inputTextureCoordinate");
        for (const std::string& attribute : extraAttributes)
            program->addAttribute(attribute);
        if (!program->link()) {
            const std::string programLog = program->programLog().value_or("(null)");
            zlog::error("Program link log: ", programLog);
            zlog::error("Fragment shader compile log: ", program->fragmentShaderLog().value_or("(null)"));
            zlog::error("Vertex shader compile log: ", program->vertexShaderLog().value_or("(null)"));
            // A later user of the pair gets a fresh program that fails the same way, not this half-made one.
            m_shaderProgramCache.erase(programCacheKey(vertexShader, fragmentShader));
            throw LumioShaderLinkError(
                zlog::concat("Filter shader link failed (", sourceFile, ":", sourceLine, "): ", programLog));
        }
    }
    setActiveShaderProgram(program);
    // Enabled on every call, cached programs included, because vertex attribute array state
    // belongs to the context, not to the program.
    glEnableVertexAttribArray(program->attributeIndex("position"));
    glEnableVertexAttribArray(program->attributeIndex("inputTextureCoordinate"));
    for (const std::string& attribute : extraAttributes)
        glEnableVertexAttribArray(program->attributeIndex(attribute));
    return program;
}

void LumioOpenGLESContext::useSharegroup(std::shared_ptr<GLSharegroup> sharegroup)
{
    std::lock_guard lock(m_mutex);
    // This takes the same mutex that context() holds when it stores m_context, so the check sees a
    // context published on the queue.
    ZASSERT(!m_context,
            "Unable to use a share group when the context has already been created. Call this method "
            "before you use the context for the first time.");
    m_sharegroup = std::move(sharegroup);
}

std::shared_ptr<GLContext> LumioOpenGLESContext::createContext()
{
    std::shared_ptr<GLSharegroup> sharegroup;
    {
        std::lock_guard lock(m_mutex);
        sharegroup = m_sharegroup;
    }
    Result<std::shared_ptr<GLContext>> created = GLContext::create(sharegroup);
    ZASSERT(created.ok(),
            "Unable to create an OpenGL ES 2.0 context. The Lumio framework requires OpenGL ES 2.0 "
            "support to work.");
    // Where the assertion does not stop the process, a failed creation yields null, and context()
    // stores and returns that null.
    return created.ok() ? *created : nullptr;
}

std::shared_ptr<GLContext> LumioOpenGLESContext::context()
{
    {
        std::lock_guard lock(m_mutex);
        // The fast path for every call after creation, from any thread.
        if (m_context)
            return m_context;
    }
    // Creation happens only on the serial queue. A second caller waiting on the queue re-enters
    // here and finds m_context already set by the first.
    if (!isOnVideoProcessingQueue())
        return readOnVideoProcessingQueue([this] { return context(); });
    std::shared_ptr<GLContext> created = createContext();
    if (created) {
        // The pipeline's GL names are let go on any thread (a filter's last owner): they are deleted on the queue.
        created->setExecutor(runWithContextCurrent);
        // Depth testing is turned off once, at creation, while the new context is current.
        if (created->makeCurrent().ok())
            glDisable(GL_DEPTH_TEST);
    }
    std::lock_guard lock(m_mutex);
    m_context = created;
    return m_context;
}

Result<std::shared_ptr<GLTextureCache>> LumioOpenGLESContext::createTextureCache()
{
    // The cache gets the shared context, created here if needed, and the same queue executor that
    // the context's own GL names use.
    return GLTextureCache::create(context(), runWithContextCurrent);
}
