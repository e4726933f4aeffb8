#pragma once
#include <memory>
#include <mutex>

// A group of OpenGL ES contexts that see each other's textures, buffers, shaders and programs, as the
// platform's share groups. A context made without one gets a group of its own.
class GLSharegroup {
public:
    static std::shared_ptr<GLSharegroup> create();
    ~GLSharegroup();

    GLSharegroup(const GLSharegroup&) = delete;
    GLSharegroup& operator=(const GLSharegroup&) = delete;

private:
    GLSharegroup() = default;
    friend class GLContext;
    // The EGL context every member shares with: made at the first member, never made current.
    void* rootContext();

    std::mutex m_mutex;   // guards m_root
    void* m_root = nullptr;
};
