#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

// One vertex and fragment shader pair, compiled at creation and linked by its first user. Programs are shared
// through the processing context's cache, so whoever draws with one re-applies its own uniform values.
// GL work happens on the processing queue; attribute and uniform lookups may be made from any thread.
class GLProgram {
public:
    GLProgram(const std::string& vertexShader, const std::string& fragmentShader);
    // A shader text from the bundle's resource of that name and type ("vsh", "fsh"), read as UTF-8.
    static std::optional<std::string> shaderFromResource(const std::string& name, const std::string& type);

    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Binds the next attribute location (its position in the list) to the name; a known name is ignored.
    // Takes effect at the next link.
    void addAttribute(const std::string& name);
    GLuint attributeIndex(const std::string& name) const;
    // The location in the linked program, -1 when it has no such active uniform (the compiler drops one the
    // shader never reads). A name the shader texts do not declare is a mistake in the caller, not a choice of
    // the compiler: it is logged as an error ("... declares no uniform ...") and gives -1.
    GLint uniformIndex(const std::string& name) const;
    // The same, silent for an undeclared name: for a base class's uniform that some of its kernels' shaders
    // leave out (a generator reads no input texture, a second stage no second input).
    GLint optionalUniformIndex(const std::string& name) const;
    // Whether the shader texts declare the uniform (an array by its name), used or not.
    bool declaresUniform(const std::string& name) const { return m_declaredUniforms.contains(name); }

    bool link();
    void use();
    void validate();

    std::optional<std::string> vertexShaderLog() const;
    std::optional<std::string> fragmentShaderLog() const;
    std::optional<std::string> programLog() const;

    bool initialized() const;
    void setInitialized(bool initialized);

    GLuint program() const { return m_program.get(); }
    GLuint vertShader() const { return m_vertShader.get(); }
    GLuint fragShader() const { return m_fragShader.get(); }

private:
    static bool compileShader(GLShaderName& shader, GLenum type, const std::string& source);
    void readActiveUniforms();

    std::vector<std::string> m_attributes;
    std::set<std::string> m_declaredUniforms;   // read from the shader texts at creation, then never changed
    // The shaders go once the program links; each name is deleted where the program was made.
    GLProgramName m_program;
    GLShaderName m_vertShader;
    GLShaderName m_fragShader;

    mutable std::mutex m_mutex;   // guards what other threads read: m_initialized, m_uniforms, m_attributes
    bool m_initialized = false;
    std::map<std::string, GLint> m_uniforms;   // filled at link, so lookups need no GL
};
