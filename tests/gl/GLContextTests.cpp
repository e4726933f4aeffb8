/*
 * Checks that GLContext creates an OpenGL ES 2.0 context, that it can be current on only one
 * thread at a time, that objects are shared only within a sharegroup, and how extensions are
 * looked up by name. Each test makes its own contexts. The tests that end with a context current
 * clear it, so the next test does not start with a context current.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLName.h"
#include "platform/gl/GLSharegroup.h"

namespace glcontexttests {

TEST(GLContext, IsATrueES2ContextCurrentOnOneThreadAtATime)
{
    auto context = GLContext::create();
    ASSERT_TRUE(context.ok()) << context.error().message;
    ASSERT_TRUE((*context)->makeCurrent().ok());
    EXPECT_TRUE((*context)->isCurrent());
    EXPECT_EQ(GLContext::current(), context->get());
    // rfind with a start of 0 can only match at position 0, so a result of 0 means the version
    // string begins with "OpenGL ES 2.0".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 2.0", 0), 0u)
        << "tests run with MESA_GLES_VERSION_OVERRIDE=2.0";

    // The flag starts true, so it ends false only if the other thread ran and its makeCurrent
    // failed.
    bool madeCurrentElsewhere = true;
    // The context is still current on this thread, so taking it on another thread is expected to
    // fail.
    std::thread([&] { madeCurrentElsewhere = (*context)->makeCurrent().ok(); }).join();
    EXPECT_FALSE(madeCurrentElsewhere);

    GLContext::clearCurrent();
    EXPECT_EQ(GLContext::current(), nullptr);
    // Once this thread has let go, another thread can take the context; it clears it again before
    // the join, so the context is not left current on a thread that has ended.
    std::thread([&] {
        madeCurrentElsewhere = (*context)->makeCurrent().ok();
        GLContext::clearCurrent();
    }).join();
    EXPECT_TRUE(madeCurrentElsewhere);
}

TEST(GLContext, SharesObjectsOnlyWithinItsSharegroup)
{
    auto first = GLContext::create();
    ASSERT_TRUE(first.ok());
    auto sameGroup = GLContext::create((*first)->sharegroup());
    auto otherGroup = GLContext::create();
    ASSERT_TRUE(sameGroup.ok() && otherGroup.ok());

    ASSERT_TRUE((*first)->makeCurrent().ok());
    const auto texture = GLTextureName::generate();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture's commands are made to complete in the first context before other contexts ask
    // about the name.
    glFinish();

    ASSERT_TRUE((*sameGroup)->makeCurrent().ok());
    // A context in the same group sees the name.
    EXPECT_TRUE(glIsTexture(texture.get()));
    ASSERT_TRUE((*otherGroup)->makeCurrent().ok());
    // A context in another group does not see it: that group never bound the name.
    EXPECT_FALSE(glIsTexture(texture.get()));
    GLContext::clearCurrent();
}

TEST(GLContext, ListsExtensionsWithoutEmptyNames)
{
    auto context = GLContext::create();
    ASSERT_TRUE(context.ok());
    ASSERT_TRUE((*context)->makeCurrent().ok());
    // Looking up an empty name gives false.
    EXPECT_FALSE((*context)->supportsExtension(""));
    EXPECT_TRUE((*context)->supportsExtension("GL_OES_rgb8_rgba8"));
    // A name that is only a prefix of a listed extension gives false, so names match whole, not as
    // substrings.
    EXPECT_FALSE((*context)->supportsExtension("GL_OES_rgb8"));
    GLContext::clearCurrent();
}

}
