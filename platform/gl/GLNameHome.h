#pragma once
#include <functional>
#include <memory>

class GLContext;
class GLSharegroup;

// Where a GL name was made, and so where it may be deleted. The rule every owner of a name follows:
// - A framebuffer (a container object) belongs to the one context that made it: only that context deletes it.
//   GL keeps framebuffers per context (Mesa happens to share them), so another context of the group may have a
//   framebuffer of the same number, which a delete there would hit.
// - Textures, renderbuffers, buffers, shaders and programs belong to the share group: any of its contexts may
//   delete them.
// - When the owner lets its name go on a thread where such a context is current, the delete runs at once.
//   Otherwise it runs through the making context's executor (the thread that context stays current on), waiting
//   for it; a context without one is made current on the calling thread for the delete, the thread's own
//   current context restored after. A context current on another thread and without an executor cannot be
//   reached: the name is logged as an error and stays.
// - A name whose context (framebuffers) or share group (the rest) has gone went with it: nothing is deleted.
// A name made where no context was current has no home and is deleted wherever it is let go.
class GLNameHome {
public:
    GLNameHome() = default;
    // The context current on this thread; `perContext` for container objects (framebuffers).
    static GLNameHome ofCurrentContext(bool perContext);

    // Runs `destroy` as the rule above says; `destroy` must not throw.
    void runDelete(const std::function<void()>& destroy) const;

private:
    bool deletesHere(const GLContext* current) const;

    bool m_perContext = false;
    bool m_made = false;   // whether a context was current when the name was made
    std::weak_ptr<GLContext> m_context;
    std::weak_ptr<GLSharegroup> m_sharegroup;
};
