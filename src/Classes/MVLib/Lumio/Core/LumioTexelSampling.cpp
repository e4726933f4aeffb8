#include "src/Classes/MVLib/Lumio/Core/LumioTexelSampling.h"

#include <mutex>
#include <optional>
#include <regex>
#include <unordered_map>

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The second argument of the call whose "(" is at `open`, or nullopt when the call does not close.
std::optional<std::string> secondArgument(const std::string& text, size_t open)
{
    int depth = 0;
    size_t comma = std::string::npos;
    for (size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return comma == std::string::npos ? std::string() : trimmed(text.substr(comma + 1, at - comma - 1));
        } else if (c == ',' && depth == 1) {
            if (comma != std::string::npos)
                return std::string();   // a third argument (a bias): not a plain read
            comma = at;
        }
    }
    return std::nullopt;
}

}

namespace {

bool analyse(const std::string& vertexShader, const std::string& fragmentShader)
{
    if (vertexShader != kLumioVertexShaderString && vertexShader != kLumioTwoInputTextureVertexShaderString)
        return false;
    // A local of the coordinate's name would hide the varying.
    static const std::regex declared(R"(\bvec2\s+textureCoordinate2?\b)");
    static const std::regex declaredAsVarying(
        R"(\bvarying\s+(?:(?:highp|mediump|lowp)\s+)?vec2\s+textureCoordinate2?\b)");
    const auto count = [&](const std::regex& pattern) {
        return std::distance(std::sregex_iterator(fragmentShader.begin(), fragmentShader.end(), pattern),
                             std::sregex_iterator());
    };
    if (count(declared) != count(declaredAsVarying))
        return false;
    static const std::regex read(R"(\btexture2D(\w*)\s*\()");
    for (auto match = std::sregex_iterator(fragmentShader.begin(), fragmentShader.end(), read);
         match != std::sregex_iterator(); ++match) {
        if ((*match)[1].length() > 0)
            return false;   // texture2DProj and the like
        const std::optional<std::string> coordinate =
            secondArgument(fragmentShader, size_t(match->position() + match->length() - 1));
        if (!coordinate || (*coordinate != "textureCoordinate" && *coordinate != "textureCoordinate2"))
            return false;
    }
    return true;
}

}

bool lumioSamplesAtDrawnPixel(const std::string& vertexShader, const std::string& fragmentShader)
{
    // Filters are made by the dozen from a few shader pairs (a grid of preset thumbnails), and reading a long
    // shader takes milliseconds: each pair is read once.
    static std::mutex mutex;
    static std::unordered_map<std::string, bool> known;
    std::string key = vertexShader;
    key.push_back('\0');
    key += fragmentShader;
    std::lock_guard lock(mutex);
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(std::move(key), analyse(vertexShader, fragmentShader)).first;
    return found->second;
}

LumioNearestSampling::LumioNearestSampling(std::vector<GLuint> textures)
{
    glActiveTexture(GL_TEXTURE1);
    for (GLuint texture : textures) {
        if (!texture)
            continue;
        Kept kept{GLTextureView(texture), GL_LINEAR, GL_LINEAR};
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &kept.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &kept.magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_kept.push_back(kept);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

LumioNearestSampling::~LumioNearestSampling()
{
    if (m_kept.empty())
        return;
    glActiveTexture(GL_TEXTURE1);
    // Backwards: a texture given twice (one picture on both inputs) gets its own filters back last.
    for (auto kept = m_kept.rbegin(); kept != m_kept.rend(); ++kept) {
        glBindTexture(GL_TEXTURE_2D, kept->texture.name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kept->minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kept->magFilter);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}
