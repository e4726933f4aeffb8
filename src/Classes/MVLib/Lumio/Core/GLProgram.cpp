/*
 * Compiles a vertex shader and a fragment shader into one program and keeps the names needed
 * afterwards. The constructor scans both shader texts for declared uniform names, then compiles
 * and attaches the shaders. Attributes must be added before link(), which binds each one to its
 * position in the order it was added. A successful link resets the shader holders, caches the
 * active uniforms' locations and marks the program initialised. Lookups of attributes, uniforms
 * and the flag all go through one mutex.
 */
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace {

// Takes the GL length and log getters as function pointers, so one helper serves both shaders and
// programs. A reported length below 1 means there is no log.
std::optional<std::string> infoLog(GLuint object, void (*lengthOf)(GLuint, GLenum, GLint*),
                                   void (*logOf)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    GLint length = 0;
    lengthOf(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return std::nullopt;
    std::string log(size_t(length), '\0');
    logOf(object, length, &length, log.data());
    // The written length leaves out the terminating null, so this resize drops it.
    log.resize(size_t(std::max(length, 0)));
    return log;
}

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The uniform names a shader text declares: "uniform highp vec2 center;", "uniform float a, b[4];". Each
// declarator's name is the last word before its array size, its comma or the semicolon.
void addDeclaredUniforms(const std::string& source, std::set<std::string>& names)
{
    const std::string keyword = "uniform";
    // Each search starts one past the previous hit, so every occurrence of the word is visited;
    // hits inside longer words are rejected just below.
    for (size_t at = source.find(keyword); at != std::string::npos; at = source.find(keyword, at + 1)) {
        const size_t after = at + keyword.size();
        // "uniform" counts only as a whole word: "myuniform" and "uniforms" are skipped, and so is
        // the keyword at the very end of the text.
        if ((at > 0 && isNameCharacter(source[at - 1])) || after >= source.size() || isNameCharacter(source[after]))
            continue;
        const size_t end = source.find(';', after);
        // When there is no semicolon, the rest of the text is taken as the declarators.
        std::string declarators = source.substr(after, end == std::string::npos ? std::string::npos : end - after);
        std::stringstream list(declarators);
        for (std::string part; std::getline(list, part, ',');) {
            // The array size is cut off first, then trailing non-name characters are trimmed and
            // the last word is taken. For example, " float a" gives "a" and " b[4]" gives "b".
            part = part.substr(0, part.find('['));
            size_t last = part.size();
            while (last > 0 && !isNameCharacter(part[last - 1]))
                --last;
            size_t first = last;
            while (first > 0 && isNameCharacter(part[first - 1]))
                --first;
            if (first < last)
                names.insert(part.substr(first, last - first));
        }
    }
}

}

GLProgram::GLProgram(const std::string& vertexShader, const std::string& fragmentShader)
{
    addDeclaredUniforms(vertexShader, m_declaredUniforms);
    addDeclaredUniforms(fragmentShader, m_declaredUniforms);
    // A failed compile is only logged and the shader is still attached; it shows up later as a
    // false result from link().
    m_program = GLProgramName::generate();
    if (!compileShader(m_vertShader, GL_VERTEX_SHADER, vertexShader))
        zlog::error("Failed to compile vertex shader");
    if (!compileShader(m_fragShader, GL_FRAGMENT_SHADER, fragmentShader))
        zlog::error("Failed to compile fragment shader");
    glAttachShader(m_program.get(), m_vertShader.get());
    glAttachShader(m_program.get(), m_fragShader.get());
}

std::optional<std::string> GLProgram::shaderFromResource(const std::string& name, const std::string& type)
{
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(name, type);
    // A missing resource returns nothing without a log, while an unreadable one is logged below.
    if (!path)
        return std::nullopt;
    // A kernel's shader is some kilobytes of text.
    constexpr uint64_t largestShaderBytes = uint64_t(1) << 20;
    Result<std::vector<uint8_t>> text = files::readFile(*path, largestShaderBytes);
    if (!text) {
        zlog::error("Lumio: shader ", path->string(), " cannot be read: ", text.error().message);
        return std::nullopt;
    }
    return std::string(text->begin(), text->end());
}

bool GLProgram::compileShader(GLShaderName& shader, GLenum type, const std::string& source)
{
    // Assigning a fresh name replaces whatever shader the holder had before.
    shader = GLShaderName::generate(type);
    const GLchar* text = source.c_str();
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint status = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        // The log is read only when compilation fails, so warnings from a successful compile are
        // not printed.
        if (std::optional<std::string> log = infoLog(shader.get(), glGetShaderiv, glGetShaderInfoLog))
            zlog::error("Shader compile log:\n", *log);
    }
    return status == GL_TRUE;
}

void GLProgram::addAttribute(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // A name added twice keeps its first slot, so indexes run 0, 1, 2 in first-added order. A
    // binding takes effect only at the next link.
    if (std::find(m_attributes.begin(), m_attributes.end(), name) != m_attributes.end())
        return;
    m_attributes.push_back(name);
    glBindAttribLocation(m_program.get(), GLuint(m_attributes.size() - 1), name.c_str());
}

GLuint GLProgram::attributeIndex(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    // An unknown name gives m_attributes.size(), one past the last index, rather than an error
    // value.
    return GLuint(std::find(m_attributes.begin(), m_attributes.end(), name) - m_attributes.begin());
}

// Checks the name against the shader texts' declarations only. A declared uniform that the linker
// dropped therefore returns -1 with no log, while a misspelt name is logged. "weights[3]" is
// checked as "weights".
GLint GLProgram::uniformIndex(const std::string& name) const
{
    // An array's element ("weights[3]") is declared by its array's name.
    if (!declaresUniform(name.substr(0, name.find('[')))) {
        zlog::error("GLProgram: the shader texts declare no uniform \"", name, "\"");
        return -1;
    }
    return optionalUniformIndex(name);
}

GLint GLProgram::optionalUniformIndex(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_uniforms.find(name);
    // Before a successful link the map is empty, so every name gives -1.
    return found == m_uniforms.end() ? -1 : found->second;
}

bool GLProgram::link()
{
    glLinkProgram(m_program.get());
    GLint status = GL_FALSE;
    glGetProgramiv(m_program.get(), GL_LINK_STATUS, &status);
    // A failed link keeps the shader holders, so their compile logs can still be read; only a
    // successful link resets them.
    if (status == GL_FALSE)
        return false;
    m_vertShader.reset();
    m_fragShader.reset();
    readActiveUniforms();
    setInitialized(true);
    return true;
}

void GLProgram::readActiveUniforms()
{
    // The map is built outside the lock and swapped in at the end, so readers never see a
    // half-filled map.
    GLint count = 0, longest = 0;
    glGetProgramiv(m_program.get(), GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_program.get(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::map<std::string, GLint> uniforms;
    // The buffer has at least one byte, even when the program reports no uniforms or a zero
    // longest name.
    std::vector<GLchar> buffer(size_t(std::max(longest, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_program.get(), GLuint(i), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        std::string name(buffer.data(), size_t(length));
        // An array is listed as "name[0]"; "name" and every element have locations of their own.
        std::string base = name.size() > 3 && name.ends_with("[0]") ? name.substr(0, name.size() - 3) : name;
        // For example, "weights[0]" with size 4 stores "weights" plus "weights[0]" to
        // "weights[3]", while "center" stores only itself. The length check keeps a bare "[0]"
        // whole.
        uniforms[base] = glGetUniformLocation(m_program.get(), base.c_str());
        for (GLint element = 0; size > 1 && element < size; ++element) {
            std::string elementName = base + "[" + std::to_string(element) + "]";
            uniforms[elementName] = glGetUniformLocation(m_program.get(), elementName.c_str());
        }
    }
    std::lock_guard lock(m_mutex);
    m_uniforms = std::move(uniforms);
}

void GLProgram::use() { glUseProgram(m_program.get()); }

void GLProgram::validate()
{
    glValidateProgram(m_program.get());
    // The outcome of validation is only logged, never returned.
    if (std::optional<std::string> log = programLog())
        zlog::info("Program validate log:\n", *log);
}

std::optional<std::string> GLProgram::vertexShaderLog() const
{
    return infoLog(m_vertShader.get(), glGetShaderiv, glGetShaderInfoLog);
}

std::optional<std::string> GLProgram::fragmentShaderLog() const
{
    return infoLog(m_fragShader.get(), glGetShaderiv, glGetShaderInfoLog);
}

std::optional<std::string> GLProgram::programLog() const
{
    return infoLog(m_program.get(), glGetProgramiv, glGetProgramInfoLog);
}

bool GLProgram::initialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

void GLProgram::setInitialized(bool initialized)
{
    std::lock_guard lock(m_mutex);
    m_initialized = initialized;
}
