#pragma once
#include <utility>

#include "platform/gl/GLES2.h"
#include "platform/gl/GLNameHome.h"

// A GL name that is deleted when its holder goes, so no function pairs a glGen or glCreate with a glDelete by
// hand, and only the kinds below call glDelete*. Move-only: a moved-from holder is empty and deletes nothing. The
// holder remembers the context current when the name was made and deletes it there (GLNameHome has the rule), so
// it may go on any thread.
template<class Kind>
class GLName {
public:
    GLName() = default;
    // A new name made in the context current on this thread (arguments as the kind's make: a shader's type).
    template<class... Args>
    static GLName generate(Args... args)
    {
        GLName made;
        made.m_name = Kind::make(args...);
        made.m_home = GLNameHome::ofCurrentContext(Kind::perContext);
        return made;
    }
    GLName(GLName&& other) noexcept : m_name(std::exchange(other.m_name, 0)), m_home(std::move(other.m_home)) {}
    GLName& operator=(GLName&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_name = std::exchange(other.m_name, 0);
            m_home = std::move(other.m_home);
        }
        return *this;
    }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;
    ~GLName() { reset(); }

    GLuint get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    // Deletes the name now (nothing when there is none).
    void reset()
    {
        const GLuint name = std::exchange(m_name, 0);
        if (name)
            m_home.runDelete([name] { Kind::destroy(name); });
    }

private:
    GLuint m_name = 0;
    GLNameHome m_home;
};

// The kinds of name: how each is made and deleted, and whether it belongs to one context or to the share group.
template<void (*Generate)(GLsizei, GLuint*), void (*Delete)(GLsizei, const GLuint*), bool PerContext>
struct GLGeneratedKind {
    static constexpr bool perContext = PerContext;
    static GLuint make()
    {
        GLuint name = 0;
        Generate(1, &name);
        return name;
    }
    static void destroy(GLuint name) { Delete(1, &name); }
};
using GLTextureKind = GLGeneratedKind<glGenTextures, glDeleteTextures, false>;
using GLFramebufferKind = GLGeneratedKind<glGenFramebuffers, glDeleteFramebuffers, true>;
using GLRenderbufferKind = GLGeneratedKind<glGenRenderbuffers, glDeleteRenderbuffers, false>;
using GLBufferKind = GLGeneratedKind<glGenBuffers, glDeleteBuffers, false>;

struct GLShaderKind {
    static constexpr bool perContext = false;
    static GLuint make(GLenum type) { return glCreateShader(type); }
    static void destroy(GLuint name) { glDeleteShader(name); }
};

struct GLProgramKind {
    static constexpr bool perContext = false;
    static GLuint make() { return glCreateProgram(); }
    static void destroy(GLuint name) { glDeleteProgram(name); }
};

using GLTextureName = GLName<GLTextureKind>;
using GLFramebufferName = GLName<GLFramebufferKind>;
using GLRenderbufferName = GLName<GLRenderbufferKind>;
using GLBufferName = GLName<GLBufferKind>;
using GLShaderName = GLName<GLShaderKind>;
using GLProgramName = GLName<GLProgramKind>;
