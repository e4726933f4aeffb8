#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

class GLDrawable;
class GLSharegroup;

// Runs GL work where a context is current (the pipeline passes its processing queue), waiting for it.
using GLExecutor = std::function<void(const std::function<void()>&)>;

// An OpenGL ES 2 rendering context on Mesa's surfaceless EGL platform (no window system: llvmpipe when there is
// no GPU). A context is current on at most one thread at a time; the pipeline keeps its one context current on
// its processing queue's thread for the life of the process.
class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    // A new context for the ES 2 API that shares objects with the other members of `sharegroup` (a group of its
    // own when null).
    static Result<std::shared_ptr<GLContext>> create(std::shared_ptr<GLSharegroup> sharegroup = nullptr);
    ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    const std::shared_ptr<GLSharegroup>& sharegroup() const { return m_sharegroup; }

    // Makes this context current on the calling thread; fails while it is current on another thread.
    Result<void> makeCurrent();
    bool isCurrent() const;
    static GLContext* current();
    static void clearCurrent();

    // The way to reach the thread this context stays current on, for a GL name made here and let go elsewhere
    // (see GLNameHome). Set by the context's keeper right after making it; empty for a context that is made
    // current where it is used.
    void setExecutor(GLExecutor executor);
    GLExecutor executor() const;

    // The context must be current for the rest.

    // Whether the extension is in the context's GL_EXTENSIONS list (read once).
    bool supportsExtension(std::string_view name);
    const std::set<std::string>& extensions();

    // Gives the renderbuffer bound to `target` storage of the drawable's pixel size (RGBA8) and ties the two,
    // as the platform's storage from a drawable layer does.
    bool renderbufferStorageFromDrawable(GLenum target, const std::shared_ptr<GLDrawable>& drawable);
    // Presents the renderbuffer bound to `target`: its pixels become the drawable's presented frame.
    bool presentRenderbuffer(GLenum target);

private:
    GLContext(void* context, std::shared_ptr<GLSharegroup> sharegroup);

    void* m_context;
    std::shared_ptr<GLSharegroup> m_sharegroup;
    std::optional<std::set<std::string>> m_extensions;
    std::map<GLuint, std::weak_ptr<GLDrawable>> m_drawables;   // renderbuffer name to its drawable
    GLFramebufferName m_presentFramebuffer;
    mutable std::mutex m_executorMutex;   // guards m_executor, read from any thread
    GLExecutor m_executor;
};
