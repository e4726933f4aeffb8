/*
 * Tests for the video processing queue and the shared GL context it serves. They cover how
 * synchronous and asynchronous requests run from inside and outside the queue, and how device
 * queries and texture deletion reach the queue's thread. They also cover how sizes are fitted
 * inside a maximum texture side, and how compiled programs are cached, queried and reported when
 * they fail. Work that needs the context current runs through readOnVideoProcessingQueue or
 * onQueue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/support/LogCapture.h"

namespace lumioopenglescontexttests {

TEST(LumioProcessingQueue, RunsInlineFromTheQueueAndInOrderFromOutside)
{
    std::vector<int> order;
    // From outside the queue, the synchronous call blocks until the block has run on the queue.
    runSynchronouslyOnVideoProcessingQueue([&] {
        EXPECT_TRUE(isOnVideoProcessingQueue());
        runSynchronouslyOnVideoProcessingQueue([&] { order.push_back(1); });   // would deadlock if queued
        runAsynchronouslyOnVideoProcessingQueue([&] { order.push_back(2); });
        order.push_back(3);   // the asynchronous request has already run
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(isOnVideoProcessingQueue());
    EXPECT_EQ(LumioOpenGLESContext::sharedOpenGLESQueue().label(), "com.halvane.Lumio.openGLESContextQueue");

    order.clear();
    // Five asynchronous requests are made from outside the queue. The empty synchronous request
    // after them waits its turn, so by the time it returns all five have run, in the order they
    // were sent.
    for (int i = 0; i < 5; ++i)
        runAsynchronouslyOnVideoProcessingQueue([&order, i] { order.push_back(i); });
    runSynchronouslyOnVideoProcessingQueue([] {});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(LumioOpenGLESContext, DeviceQueriesFromAnotherThreadGoThroughTheQueue)
{
    // The context is current on the queue's thread only; a query made here must not try to take it.
    EXPECT_GE(LumioOpenGLESContext::maximumTextureSizeForThisDevice(), 2048);
    EXPECT_GE(LumioOpenGLESContext::maximumTextureUnitsForThisDevice(), 8);
    EXPECT_TRUE(LumioOpenGLESContext::deviceSupportsOpenGLESExtension("GL_OES_rgb8_rgba8"));
    // An empty extension name answers false.
    EXPECT_FALSE(LumioOpenGLESContext::deviceSupportsOpenGLESExtension(""));
}

TEST(LumioOpenGLESContext, ATextureLetGoOffTheQueueIsDeletedOnIt)
{
    // A filter's last owner may be any thread: its names reach the queue, where the context is current.
    GLTextureName texture = readOnVideoProcessingQueue([] {
        LumioOpenGLESContext::useImageProcessingContext();
        GLTextureName made = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, made.get());
        glBindTexture(GL_TEXTURE_2D, 0);
        return made;
    });
    const GLuint name = texture.get();
    ASSERT_NE(name, 0u);
    // The texture is let go here, off the queue, and the check below runs on the queue and finds
    // the name no longer a texture.
    texture.reset();
    EXPECT_FALSE(readOnVideoProcessingQueue([name] { return glIsTexture(name) == GL_TRUE; }));
}

TEST(LumioOpenGLESContext, FitsSizesWithinATexture)
{
    struct Case {
        Size input;
        Size expected;
    };
    // A size whose longer side exceeds the maximum is scaled by the maximum over that side: 3000 ×
    // 5000 with 4096 scales by 0.8192 to 2457.6 × 4096. Sizes within the maximum come back
    // unchanged.
    for (auto [input, expected] :
         std::initializer_list<Case>{{{4000, 3000}, {4000, 3000}},
                                     {{4096, 3000}, {4096, 3000}},     // a side equal to the maximum scales by 1
                                     {{3000, 5000}, {2457.6, 4096}},   // not rounded
                                     {{5000, 5000}, {4096, 4096}}}) {
        Size fitted = LumioOpenGLESContext::sizeThatFitsWithinATextureForSize(input, 4096);
        EXPECT_DOUBLE_EQ(fitted.width, expected.width) << input.width << " x " << input.height;
        EXPECT_DOUBLE_EQ(fitted.height, expected.height) << input.width << " x " << input.height;
    }
}

TEST(LumioOpenGLESContext, FiltersWithTheSameShaderTextsShareOneProgram)
{
    const std::string fragment = "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
                                 "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate).bgra; }";
    // The program is built when the filter is made, and it is reused for identical shader texts.
    auto first = makeLumio<LumioFilter>(fragment);
    ASSERT_TRUE(first->filterProgram()->initialized());
    auto second = makeLumio<LumioFilter>(fragment);
    // A single trailing blank makes the text differ, so this filter gets a program of its own.
    auto differsByABlank = makeLumio<LumioFilter>(fragment + " ");

    EXPECT_EQ(first->filterProgram(), second->filterProgram());
    EXPECT_NE(first->filterProgram(), differsByABlank->filterProgram());
    // The standard attributes take fixed indexes: position is 0 and the texture coordinate is 1.
    EXPECT_EQ(second->filterProgram()->attributeIndex("position"), 0u);
    EXPECT_EQ(second->filterProgram()->attributeIndex("inputTextureCoordinate"), 1u);
    EXPECT_EQ(first->filterProgram()->uniformIndex("noSuchUniform"), -1);
}

// A uniform the compiler dropped because the shader never reads it has no location, and that is no fault; a
// name the shader texts do not declare (a typo) is reported.
TEST(LumioOpenGLESContext, AUniformNameTheShaderTextsDoNotDeclareIsReported)
{
    // Declares "unread" and "weights" but never reads them, so the compiler may drop them.
    // "center" is read and is written with a blank before its semicolon, and two names share one
    // declaration.
    const std::string fragment = "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture;\n"
                                 "uniform lowp float unread, weights[3];\nuniform highp vec2 center ;\n"
                                 "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate + "
                                 "center); }";
    auto filter = makeLumio<LumioFilter>(fragment);
    const GLProgram& program = *filter->filterProgram();
    // Captures log lines from here on, so only the lookups below are checked for messages.
    LogCapture log;
    EXPECT_NE(program.uniformIndex("center"), -1);
    EXPECT_EQ(program.uniformIndex("unread"), -1);
    EXPECT_EQ(program.uniformIndex("weights[2]"), -1);
    EXPECT_NE(program.uniformIndex("inputImageTexture"), -1);
    EXPECT_TRUE(log.lines().empty());
    // A name absent from every declaration also answers -1, but this one is logged.
    EXPECT_EQ(program.uniformIndex("centre"), -1);
    EXPECT_TRUE(log.containsPart("declare no uniform \"centre\""));
}

TEST(LumioOpenGLESContext, AShaderThatDoesNotLinkIsThrownToTheCaller)
{
    const std::string broken = "void main() { gl_FragColor = undeclared; }";
    // Silences the log sink while builds are expected to fail. The previous sink is kept and put
    // back afterwards.
    auto previous = zlog::setSink([](zlog::Level, std::string_view) {});
    EXPECT_THROW(makeLumio<LumioFilter>(broken), LumioShaderLinkError);
    // The two-pass filter fails too when only its second fragment shader is broken.
    EXPECT_THROW(makeLumio<LumioTwoPassFilter>(kLumioPassthroughFragmentShaderString, broken), LumioShaderLinkError)
        << "the second stage";
    bool thrownOnQueue = false;
    // Built on the queue itself, the link error still reaches the caller as an exception.
    onQueue([&] {
        try {
            makeLumio<LumioFilter>(broken);
        } catch (const LumioShaderLinkError&) {
            thrownOnQueue = true;
        }
    });
    zlog::setSink(previous);
    EXPECT_TRUE(thrownOnQueue);

    // The queue lives on and the pair is tried afresh, failing the same way.
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {10, 20, 30, 255}));
    // A passthrough filter still works after the failures, so the queue and context carried on.
    auto filter = makeLumio<LumioFilter>();
    source->addTarget(filter);
    source->push();
    EXPECT_TRUE(near(readFramebuffer(*filter).at(0, 0), {10, 20, 30, 255}));
    previous = zlog::setSink([](zlog::Level, std::string_view) {});
    // The broken text is compiled again rather than remembered, and it fails the same way.
    EXPECT_THROW(makeLumio<LumioFilter>(broken), LumioShaderLinkError);
    zlog::setSink(previous);
}

}
