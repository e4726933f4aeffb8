/*
 * Checks two-pass filters through their drawn pixels. Each case builds a filter from makeFilter
 * and feeds it the marked 3 x 2 source. The second pass must draw the first pass's output in the
 * rotated 2 x 3 frame. It must keep doing so when the intermediate framebuffer is dropped between
 * frames, and must end in a BGRA pixel buffer when prepared for capture. A texture-sampling
 * variant writes its texel offsets as colours, which shows the axis each pass steps along.
 */
#include <gtest/gtest.h>

#include "platform/gl/PixelBuffer.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiotwopassfiltertests {

namespace {

// First pass: inverted red, its own level in green. Second: the first's green and red swapped, its level in blue.
std::shared_ptr<LumioTwoPassFilter> makeFilter()
{
    // Over a black texel the second pass gives red 0.25 → 64, green 1 - 0 → 255 and blue 0.5 →
    // 128. Over the 200 mark its green is 1 - 200/255 = 55/255 → 55.
    auto filter = makeLumio<LumioTwoPassFilter>(
        "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform lowp float level; "
        "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
        "gl_FragColor = vec4(1.0 - c.r, level, 0.0, 1.0); }",
        "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform lowp float level; "
        "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
        "gl_FragColor = vec4(c.g, c.r, level, 1.0); }");
    // Both programs name their uniform level, so each is set through its own program's index: 0.25
    // reaches only the first pass and 0.5 only the second.
    filter->setFloat(0.25f, filter->filterProgram()->uniformIndex("level"), filter->filterProgram());
    filter->setFloat(0.5f, filter->secondFilterProgram()->uniformIndex("level"), filter->secondFilterProgram());
    return filter;
}

// A 3 x 2 input, black but for a red mark at its top left.
std::shared_ptr<RawSource> markedSource()
{
    Pixels input = Pixels::filled(3, 2, {0, 0, 0, 255});
    input.set(0, 0, {200, 0, 0, 255});
    return std::make_shared<RawSource>(input);
}

void expectMarkedOutput(const Pixels& output)
{
    ASSERT_EQ(output.width, 2);
    ASSERT_EQ(output.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Input (0, 0) of the 3 x 2 source lands here once the left rotation turns it into 2 x
            // 3.
            const bool mark = x == 0 && y == 2;   // where a left rotation puts the top left
            EXPECT_TRUE(near(output.at(x, y), mark ? Rgba{64, 55, 128, 255} : Rgba{64, 255, 128, 255}))
                << x << ", " << y;
        }
}

}

TEST(LumioTwoPassFilter, TheSecondPassDrawsTheFirstsOutputUnrotated)
{
    auto source = markedSource();
    auto filter = makeFilter();
    filter->setInputRotation(LumioRotateLeft, 0);
    source->addTarget(filter);
    source->push();
    expectMarkedOutput(readFramebuffer(*filter));
}

TEST(LumioTwoPassFilter, ConservingMemoryDropsTheIntermediateAfterEachFrame)
{
    auto source = markedSource();
    auto filter = makeFilter();
    filter->setInputRotation(LumioRotateLeft, 0);
    source->addTarget(filter);
    for (int frame = 0; frame < 2; ++frame) {
        source->conserveMemoryForNextFrame();
        source->push();
        // A zero framebuffer after the push means the intermediate was released. The second round
        // shows the filter makes a new one and still draws the same output.
        EXPECT_EQ(filter->filterFramebuffer(), 0u);
        expectMarkedOutput(readFramebuffer(*filter));
    }
}

TEST(LumioTwoPassFilter, PreparedForCaptureTheSecondPassEndsInAPixelBuffer)
{
    auto source = markedSource();
    auto filter = makeFilter();
    filter->setInputRotation(LumioRotateLeft, 0);
    filter->prepareForImageCapture();
    source->addTarget(filter);
    source->push();
    std::shared_ptr<PixelBuffer> buffer = filter->renderTarget();
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(buffer->lockBaseAddress(PixelBuffer::LockReadOnly).ok());
    // The mark sits at x = 0 on row 2, so its four bytes start at that row's offset.
    const uint8_t* mark = buffer->baseAddress() + 2 * buffer->bytesPerRow();
    EXPECT_TRUE(near({mark[2], mark[1], mark[0], mark[3]}, {64, 55, 128, 255})) << "BGRA in memory";
    ASSERT_TRUE(buffer->unlockBaseAddress(PixelBuffer::LockReadOnly).ok());
    expectMarkedOutput(readFramebuffer(*filter));
}

TEST(LumioTwoPassTextureSamplingFilter, StepsAlongTheHeightFirstThenTheWidth)
{
    // Each pass shows its own steps: the first in red and green, the second passes those on and adds its width
    // step in blue.
    const std::string vertex = kLumioVertexShaderString;
    auto makeSampler = [&] {
        return makeLumio<LumioTwoPassTextureSamplingFilter>(
            vertex,
            "varying highp vec2 textureCoordinate; uniform highp float texelWidthOffset; "
            "uniform highp float texelHeightOffset; "
            "void main() { gl_FragColor = vec4(texelWidthOffset, texelHeightOffset, 0.0, 1.0); }",
            vertex,
            "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
            "uniform highp float texelWidthOffset; "
            "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
            "gl_FragColor = vec4(c.r, c.g, texelWidthOffset, 1.0); }");
    };
    struct Case {
        const char* what;
        LumioRotationMode rotation;
        double spacing;
        Rgba expected;
    };
    // With spacing 1 on a 4 x 2 output, the first pass steps only along the height: 1/2 → 128 in
    // green. The second pass steps along the width: 1/4 → 64 in blue. When rotated, the 2 x 4
    // input's width of 2 gives the first pass 1/2 in red instead.
    for (const Case& c : std::initializer_list<Case>{
             {"spacings never set: centre only", LumioNoRotation, 0, {0, 0, 0, 255}},
             {"4 x 2: height step 1/2, width step 1/4", LumioNoRotation, 1, {0, 128, 64, 255}},
             {"rotated: the first pass steps along the texture's width", LumioRotateLeft, 1, {128, 0, 64, 255}}}) {
        // A rotating case is fed a 2 x 4 picture so that every case draws a 4 x 2 output.
        auto source = std::make_shared<RawSource>(lumioRotationSwapsWidthAndHeight(c.rotation)
                                                      ? Pixels::filled(2, 4, {0, 0, 0, 255})
                                                      : Pixels::filled(4, 2, {0, 0, 0, 255}));
        auto sampler = makeSampler();
        sampler->setInputRotation(c.rotation, 0);
        sampler->setVerticalTexelSpacing(c.spacing);
        sampler->setHorizontalTexelSpacing(c.spacing);
        source->addTarget(sampler);
        source->push();
        EXPECT_TRUE(near(readFramebuffer(*sampler).at(0, 0), c.expected)) << c.what;
    }
}

}
