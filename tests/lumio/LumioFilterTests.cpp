/*
 * Checks what a LumioFilter draws by running it on the processing queue. A RawSource uploads known
 * pixels and pushes them to filters, and readFramebuffer reads each filter's framebuffer back,
 * where colours are compared within a small tolerance. One test walks each rotation mode with a
 * single marked pixel. Another draws two filters that share one program and checks that each keeps
 * its own uniform value. A third checks that a float-array uniform keeps its values after the
 * caller's array changes and is destroyed.
 */
#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace {

// A kernel whose output is its "level" uniform in red, and the sum of its "weights" array in green.
class LevelFilter : public LumioFilter {
public:
    // The shader writes level to red and the sum of the three weights to green, passes the input's
    // blue through, and sets alpha to 1.
    LevelFilter()
        : LumioFilter("varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
                      "uniform lowp float level; uniform lowp float weights[3]; "
                      "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
                      "gl_FragColor = vec4(level, weights[0] + weights[1] + weights[2], c.b, 1.0); }")
    {
        // The location is looked up once here, and setLevel hands this index to setFloat on every
        // call.
        m_levelUniform = m_filterProgram->uniformIndex("level");
    }
    void setLevel(float level) { setFloat(level, m_levelUniform); }

private:
    // Stays -1 until the constructor looks the uniform up.
    GLint m_levelUniform = -1;
};

}

TEST(LumioFilter, RotationsMoveAMarkedPixelWhereTheyShould)
{
    // The input is 3 wide and 2 high, all black except the top-left pixel (0, 0), which is red.
    Pixels input = Pixels::filled(3, 2, {0, 0, 0, 255});
    input.set(0, 0, {255, 0, 0, 255});
    auto source = std::make_shared<RawSource>(input);
    // Here width and height are the expected output size, and x, y is where the red pixel must
    // land. For example, LumioRotate180 keeps 3×2 and moves (0, 0) to (2, 1), the opposite corner.
    struct Case { LumioRotationMode rotation; int width, height, x, y; };
    for (auto c : std::initializer_list<Case>{
             {LumioNoRotation, 3, 2, 0, 0},
             {LumioRotateLeft, 2, 3, 0, 2},
             {LumioRotateRight, 2, 3, 1, 0},
             {LumioFlipVertical, 3, 2, 0, 1},
             {LumioFlipHorizontal, 3, 2, 2, 0},
             {LumioRotateRightFlipVertical, 2, 3, 0, 0},
             {LumioRotateRightFlipHorizontal, 2, 3, 1, 2},
             {LumioRotate180, 3, 2, 2, 1}}) {
        // Each case gets a fresh filter, so its framebuffer size comes from this case's rotation
        // alone.
        auto filter = std::make_shared<LumioFilter>();
        filter->setInputRotation(c.rotation, 0);
        source->addTarget(filter);
        // push waits for the queue, so the frame is drawn before readFramebuffer runs.
        source->push();
        Pixels output = readFramebuffer(*filter);
        ASSERT_EQ(output.width, c.width) << "rotation " << c.rotation;
        ASSERT_EQ(output.height, c.height) << "rotation " << c.rotation;
        for (int y = 0; y < output.height; ++y)
            for (int x = 0; x < output.width; ++x) {
                const bool marked = x == c.x && y == c.y;
                EXPECT_TRUE(near(output.at(x, y), marked ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255}))
                    << "rotation " << c.rotation << " at " << x << ", " << y;
            }
        // Detaching the filter keeps the next case's push from drawing into this case's filter as
        // well.
        source->removeTarget(filter);
    }
}

TEST(LumioFilter, FiltersSharingAProgramKeepTheirOwnUniformValues)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {0, 0, 0, 255}));
    auto low = std::make_shared<LevelFilter>();
    auto high = std::make_shared<LevelFilter>();
    // Both filters compile the same source and get one program object, which is what makes
    // per-filter uniform values worth testing.
    ASSERT_EQ(low->filterProgram(), high->filterProgram());
    low->setLevel(0.9f);
    low->setLevel(0.25f);   // the later value replaces the earlier
    high->setLevel(0.75f);
    source->addTarget(low);
    source->addTarget(high);

    for (int round = 0; round < 2; ++round) {
        source->push();   // draws low, then high, with the one program
        // The expected reds are 0.25 × 255 ≈ 64 and 0.75 × 255 ≈ 191. A second round shows that
        // high's draw does not leave its level in place for low's next draw.
        EXPECT_TRUE(near(readFramebuffer(*low).at(1, 1), {64, 0, 0, 255})) << "round " << round;
        EXPECT_TRUE(near(readFramebuffer(*high).at(1, 1), {191, 0, 0, 255})) << "round " << round;
    }
}

TEST(LumioFilter, AFloatArrayUniformKeepsACopyOfTheValues)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {0, 0, 0, 255}));
    auto filter = std::make_shared<LevelFilter>();
    source->addTarget(filter);
    {
        // The weights sum to 0.25 + 0.25 + 0 = 0.5, which is why the test expects about 128 in
        // green.
        std::vector<GLfloat> weights{0.25f, 0.25f, 0.0f};
        filter->setFloatArray(weights.data(), weights.size(), "weights");
        weights.assign({1, 1, 1});   // the caller's array changes, then goes
    }
    // Two pushes show the stored copy lasts past the first draw.
    source->push();
    source->push();
    EXPECT_NEAR(readFramebuffer(*filter).at(0, 0)[1], 128, 2);
}
