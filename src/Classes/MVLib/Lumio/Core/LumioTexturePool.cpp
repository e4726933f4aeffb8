#include "src/Classes/MVLib/Lumio/Core/LumioTexturePool.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace lumiotexturepool {

namespace {

// Room for a few pictures of the filters' 1920 x 1444 cap: a kernel's two passes and a group's stages.
constexpr int64_t s_keptBytesLimit = 64LL << 20;

struct Pool {
    std::mutex mutex;
    std::unordered_map<GLuint, std::pair<int, int>> sizes;   // storage made, by texture
    std::deque<GLTextureName> kept;                          // oldest first
    int64_t keptBytes = 0;
};

Pool& pool()
{
    static Pool* shared = new Pool();   // never destroyed: filters may let textures go during exit
    return *shared;
}

int64_t bytesOf(std::pair<int, int> size) { return int64_t(size.first) * size.second * 4; }

}

GLTextureName take(Size size)
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    const std::pair<int, int> wanted{int(size.width), int(size.height)};
    const auto found = std::find_if(p.kept.rbegin(), p.kept.rend(), [&](const GLTextureName& texture) {
        const auto noted = p.sizes.find(texture.get());
        return noted != p.sizes.end() && noted->second == wanted;
    });
    if (found == p.kept.rend())
        return {};
    GLTextureName texture = std::move(*found);
    p.kept.erase(std::next(found).base());
    p.keptBytes -= bytesOf(wanted);
    // Its last owner may have left other sampling on it.
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void made(GLuint texture, Size size)
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    p.sizes[texture] = {int(size.width), int(size.height)};
}

void keep(GLTextureName texture)
{
    if (!texture)
        return;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    const auto noted = p.sizes.find(texture.get());
    const int64_t bytes = noted == p.sizes.end() ? 0 : bytesOf(noted->second);
    if (bytes <= 0 || bytes > s_keptBytesLimit) {
        if (noted != p.sizes.end())
            p.sizes.erase(noted);
        return;   // deleted as it goes
    }
    // The oldest go first, so that the sizes in use now stay.
    while (!p.kept.empty() && p.keptBytes + bytes > s_keptBytesLimit) {
        p.keptBytes -= bytesOf(p.sizes[p.kept.front().get()]);
        p.sizes.erase(p.kept.front().get());
        p.kept.pop_front();
    }
    p.kept.push_back(std::move(texture));
    p.keptBytes += bytes;
}

}
