/*
 * Wraps EGL contexts for OpenGL ES 2 on one headless, surfaceless EGL display shared by the whole
 * process. Each GLSharegroup lazily makes one root context, and every GLContext created for that
 * sharegroup shares objects with the root. A thread-local pointer records which GLContext this
 * thread made current. The file also presents renderbuffers: renderbufferStorageFromDrawable sizes
 * the bound renderbuffer to a drawable and remembers the drawable by the renderbuffer's name, and
 * presentRenderbuffer later reads that renderbuffer back, flips it top to bottom and hands the
 * frame to the drawable.
 */
#include "platform/gl/GLContext.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/gl/GLDrawable.h"
#include "platform/gl/GLSharegroup.h"

namespace {

// Only makeCurrent and clearCurrent update this, so a context made current directly through EGL is
// not recorded here.
thread_local GLContext* t_current = nullptr;

std::string eglErrorText(const char* what)
{
    std::ostringstream out;
    // eglGetError reports the last EGL call on this thread, so call this right after the failing
    // call, before any other EGL call.
    out << what << " failed (EGL error 0x" << std::hex << eglGetError() << ")";
    return out.str();
}

// The surfaceless platform needs no window system; the default display would try X11 and fail headless.
EGLDisplay display()
{
    // Initialised once as a function-local static. A failure is kept as well, so every later
    // caller gets EGL_NO_DISPLAY without a retry.
    static EGLDisplay s_display = [] {
        // The extension entry point is looked up at run time; if it is absent, there is no
        // surfaceless display.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay found = getPlatformDisplay
            ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
            : EGL_NO_DISPLAY;
        if (found == EGL_NO_DISPLAY) {
            zlog::error("GL: no surfaceless EGL display");
            return EGL_NO_DISPLAY;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(found, &major, &minor)) {
            zlog::error("GL: ", eglErrorText("eglInitialize"));
            return EGL_NO_DISPLAY;
        }
        return found;
    }();
    return s_display;
}

EGLContext createEGLContext(EGLContext shareWith)
{
    EGLDisplay dpy = display();
    if (dpy == EGL_NO_DISPLAY)
        return EGL_NO_CONTEXT;
    // EGL binds the API per thread, so it is set on every creation.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // EGL_NO_CONFIG_KHR gives a context with no config. That suits makeCurrent, which binds it
    // with EGL_NO_SURFACE.
    return eglCreateContext(dpy, EGL_NO_CONFIG_KHR, shareWith, attributes);
}

}

// GLSharegroup

std::shared_ptr<GLSharegroup> GLSharegroup::create() { return std::shared_ptr<GLSharegroup>(new GLSharegroup); }

GLSharegroup::~GLSharegroup()
{
    if (m_root)
        eglDestroyContext(display(), m_root);
}

void* GLSharegroup::rootContext()
{
    std::lock_guard lock(m_mutex);
    // The root is made under the mutex, so concurrent first callers create only one. A failed
    // attempt leaves m_root null, and the next call tries again.
    if (!m_root) {
        EGLContext root = createEGLContext(EGL_NO_CONTEXT);
        m_root = root == EGL_NO_CONTEXT ? nullptr : root;
    }
    return m_root;
}

// GLContext

GLContext::GLContext(void* context, std::shared_ptr<GLSharegroup> sharegroup)
    : m_context(context), m_sharegroup(std::move(sharegroup))
{
}

Result<std::shared_ptr<GLContext>> GLContext::create(std::shared_ptr<GLSharegroup> sharegroup)
{
    if (display() == EGL_NO_DISPLAY)
        return makeError("no EGL display on the surfaceless platform");
    if (!sharegroup)
        sharegroup = GLSharegroup::create();
    // The root exists only for sharing. Each GLContext is a separate context that shares with it,
    // so contexts of one sharegroup see each other's objects.
    void* root = sharegroup->rootContext();
    if (!root)
        return makeError(eglErrorText("eglCreateContext (share group)"));
    EGLContext context = createEGLContext(root);
    if (context == EGL_NO_CONTEXT)
        return makeError(eglErrorText("eglCreateContext"));
    return std::shared_ptr<GLContext>(new GLContext(context, std::move(sharegroup)));
}

GLContext::~GLContext()
{
    // A context current on this thread is released before it is destroyed. t_current cannot see
    // other threads, so a context current elsewhere is not released.
    if (t_current == this)
        clearCurrent();
    eglDestroyContext(display(), m_context);
}

Result<void> GLContext::makeCurrent()
{
    if (!eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return makeError(eglErrorText("eglMakeCurrent"));
    t_current = this;
    return {};
}

bool GLContext::isCurrent() const { return t_current == this; }

GLContext* GLContext::current() { return t_current; }

void GLContext::clearCurrent()
{
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    t_current = nullptr;
}

void GLContext::setExecutor(GLExecutor executor)
{
    std::lock_guard lock(m_executorMutex);
    m_executor = std::move(executor);
}

GLExecutor GLContext::executor() const
{
    std::lock_guard lock(m_executorMutex);
    return m_executor;
}

const std::set<std::string>& GLContext::extensions()
{
    // The list is parsed on first use and cached. This context must be current at that moment,
    // because glGetString reads the current context.
    if (!m_extensions) {
        m_extensions.emplace();
        // The list ends with a blank, so splitting at blanks yields an empty name: skip it.
        std::istringstream list(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
        for (std::string name; list >> name;)
            m_extensions->insert(name);
    }
    return *m_extensions;
}

bool GLContext::supportsExtension(std::string_view name) { return extensions().count(std::string(name)) != 0; }

bool GLContext::renderbufferStorageFromDrawable(GLenum target, const std::shared_ptr<GLDrawable>& drawable)
{
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    // This fails when no renderbuffer is bound, because the drawable is remembered under the bound
    // renderbuffer's name.
    if (renderbuffer == 0 || !drawable)
        return false;
    glRenderbufferStorage(target, GL_RGBA8_OES, drawable->pixelWidth(), drawable->pixelHeight());
    // Only a weak reference is stored, so the map never keeps a drawable alive.
    // presentRenderbuffer drops the entry once the drawable is gone.
    m_drawables[GLuint(renderbuffer)] = drawable;
    return glGetError() == GL_NO_ERROR;
}

bool GLContext::presentRenderbuffer(GLenum target)
{
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    auto found = m_drawables.find(GLuint(renderbuffer));
    if (found == m_drawables.end())
        return false;
    std::shared_ptr<GLDrawable> drawable = found->second.lock();
    if (!drawable) {
        m_drawables.erase(found);
        return false;
    }
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_HEIGHT, &height);
    // The frame size is taken from the renderbuffer's storage, not from the drawable's current
    // size.
    if (width <= 0 || height <= 0)
        return false;

    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    // The read-back framebuffer is made once per context and reused for every present.
    if (!m_presentFramebuffer)
        m_presentFramebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, m_presentFramebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(renderbuffer));

    GLDrawable::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());

    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));

    // GL's rows run bottom up; a screen's run top down.
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    // Rows are swapped from both ends inward, and with an odd height the middle row stays put.
    // Example: height 4 swaps rows 0 and 3, then rows 1 and 2.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = frame.rgba.data() + size_t(top) * rowBytes;
        uint8_t* b = frame.rgba.data() + size_t(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    // The frame is moved in, so the drawable takes over the pixels without a copy.
    drawable->present(std::move(frame));
    return true;
}
