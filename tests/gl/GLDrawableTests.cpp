/*
 * Renders into a renderbuffer whose storage comes from a GLDrawable, presents it, and checks the
 * frame the drawable keeps. It checks the size, that the top row comes first, the present count
 * and handler, that the caller's framebuffer stays bound, and that presenting a renderbuffer with
 * no drawable behind it is refused.
 */
#include <gtest/gtest.h>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLDrawable.h"
#include "platform/gl/GLName.h"

namespace gldrawabletests {

TEST(GLDrawable, PresentedFrameReadsTopRowFirst)
{
    auto context = GLContext::create();
    ASSERT_TRUE(context.ok());
    ASSERT_TRUE((*context)->makeCurrent().ok());
    auto drawable = std::make_shared<GLDrawable>();
    drawable->setPixelSize(4, 3);
    int presents = 0;
    drawable->setPresentHandler([&] { ++presents; });

    const auto framebuffer = GLFramebufferName::generate();
    const auto renderbuffer = GLRenderbufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    // The bound renderbuffer gets its storage from the drawable, at the drawable's 4 x 3 pixel
    // size.
    ASSERT_TRUE((*context)->renderbufferStorageFromDrawable(GL_RENDERBUFFER, drawable));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer.get());
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    glViewport(0, 0, 4, 3);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y = 2 with a height of 1 is the highest of the 3 rows.
    glScissor(0, 2, 4, 1);   // GL's top row
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // Nothing counts as presented until presentRenderbuffer is called.
    EXPECT_EQ(drawable->presentCount(), 0u);
    ASSERT_TRUE((*context)->presentRenderbuffer(GL_RENDERBUFFER));
    GLDrawable::Frame frame = drawable->presentedFrame();
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 3);
    EXPECT_EQ(frame.rgba[0], 255) << "top row red";
    EXPECT_EQ(frame.rgba[1], 0);
    // The frame has 4 bytes a pixel and the top row first, so the bottom row (row 2) starts at
    // pixel 2 * 4 = 8, which is byte 32; + 1 is its green byte, 33.
    EXPECT_EQ(frame.rgba[(2 * 4) * 4 + 1], 255) << "bottom row green";
    EXPECT_EQ(drawable->presentCount(), 1u);
    EXPECT_EQ(presents, 1);

    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer.get()) << "presenting keeps the caller's framebuffer bound";

    const auto plain = GLRenderbufferName::generate();
    glBindRenderbuffer(GL_RENDERBUFFER, plain.get());
    // A renderbuffer whose storage was never taken from a drawable cannot be presented.
    EXPECT_FALSE((*context)->presentRenderbuffer(GL_RENDERBUFFER)) << "no drawable behind it";
}

}
