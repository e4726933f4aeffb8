/*
 * Decides where a GL name's delete runs. ofCurrentContext records the making context and its share
 * group as weak pointers. runDelete later compares them with the thread's current context, and
 * otherwise falls back to the maker's executor or to making the maker current for the delete.
 */
#include "platform/gl/GLNameHome.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"

GLNameHome GLNameHome::ofCurrentContext(bool perContext)
{
    GLNameHome home;
    home.m_perContext = perContext;
    if (GLContext* current = GLContext::current()) {
        home.m_made = true;
        home.m_context = current->weak_from_this();
        home.m_sharegroup = current->sharegroup();
    }
    return home;
}

bool GLNameHome::deletesHere(const GLContext* current) const
{
    if (!current)
        return false;
    if (m_perContext)
        return current == m_context.lock().get();
    // A shared kind may be deleted by any context whose group is the one recorded at making time.
    return current->sharegroup() == m_sharegroup.lock();
}

void GLNameHome::runDelete(const std::function<void()>& destroy) const
{
    if (!m_made) {
        destroy();
        return;
    }
    GLContext* current = GLContext::current();
    if (deletesHere(current)) {
        destroy();
        return;
    }
    std::shared_ptr<GLContext> maker = m_context.lock();
    // With the maker gone there is nothing to run the delete on, so the delete is dropped. An
    // error is logged only for a shared kind whose group still lives.
    if (!maker) {
        // The group outliving its maker is kept alive by other members, none of them current here.
        if (!m_perContext && !m_sharegroup.expired())
            zlog::error("GL: a name outlived the context that made it and is let go where its group is not current");
        return;
    }
    if (GLExecutor executor = maker->executor()) {
        executor(destroy);
        return;
    }
    if (!maker->makeCurrent().ok()) {
        zlog::error("GL: a name is let go while its context is current on another thread; it stays");
        return;
    }
    destroy();
    // The calling thread's previous context is made current again, or none when there was none, so
    // the caller's GL state is as it was before.
    if (current)
        (void)current->makeCurrent();
    else
        GLContext::clearCurrent();
}
