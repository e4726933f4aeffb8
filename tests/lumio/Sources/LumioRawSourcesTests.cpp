/*
 * Tests the Lumio sources and outputs that carry raw pixels: byte and YUV input, texture input and
 * output, LumioRawDataOutput read-back, the LumioBuffer delay and pictures rendered from a layer
 * or view. Most tests push a frame into a LumioClearFilter and compare its framebuffer with the
 * colours they put in, near() allowing small differences. topRowRed gives a picture whose top row
 * differs from the rest, so a vertical flip shows up, and bgraOf rewrites pixels for the raw byte
 * input.
 */
#include <gtest/gtest.h>

#include "platform/ui/views/Layer.h"
#include "platform/ui/views/View.h"
#include "src/Classes/MVLib/Lumio/Core/LumioBuffer.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioRawDataOutput.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureOutput.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioRawDataInput.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioTextureInput.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioUIElement.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiorawsourcestests {

namespace {

constexpr Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

// Four by three pixels, the top row red, the rest blue.
Pixels topRowRed()
{
    Pixels pixels = Pixels::filled(4, 3, blue);
    for (int x = 0; x < 4; ++x)
        pixels.set(x, 0, red);
    return pixels;
}

// Swaps the first and third byte of each four-byte pixel, so red {255, 0, 0, 255} becomes {0, 0,
// 255, 255}.
std::vector<uint8_t> bgraOf(const Pixels& pixels)
{
    std::vector<uint8_t> bytes(pixels.rgba.size());
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = pixels.rgba[i + 2];
        bytes[i + 1] = pixels.rgba[i + 1];
        bytes[i + 2] = pixels.rgba[i];
        bytes[i + 3] = pixels.rgba[i + 3];
    }
    return bytes;
}

// Runs once with BGRA output and once with RGBA; pushing one frame fires the new-frame block
// before push returns.
TEST(LumioRawDataOutput, ColorAtLocationReadsRowsAtTheBuffersOwnStride)
{
    for (bool bgra : {true, false}) {
        SCOPED_TRACE(bgra);
        auto source = std::make_shared<LumioMade<RawSource>>(topRowRed());
        auto output = makeLumio<LumioRawDataOutput>(Size{4, 3}, bgra);
        int frames = 0;
        output->setNewFrameAvailableBlock([&] { ++frames; });
        source->addTarget(output);
        source->push(MediaTime::make(1, 30));
        EXPECT_EQ(frames, 1);
        // 64 bytes per row where four pixels need only 16, so colorAtLocation must step rows by
        // this stride, not by width times four.
        EXPECT_EQ(output->bytesPerRowInOutput(), 64u);
        const uint8_t* bytes = output->rawBytesForImage();
        EXPECT_EQ(bytes[bgra ? 2 : 0], 255);   // the first row's red
        // y is counted from the bottom: (0, 0) is the last row, y = height the first.
        EXPECT_EQ(output->colorAtLocation({0, 0}), (LumioRawDataOutput::Color{0, 0, 255, 255}));
        // (3, 3) has y equal to the height, the top row, so red; (-5, 40) lies outside on both
        // axes and also reads the top row's red.
        EXPECT_EQ(output->colorAtLocation({3, 3}), (LumioRawDataOutput::Color{255, 0, 0, 255}));
        EXPECT_EQ(output->colorAtLocation({-5, 40}), (LumioRawDataOutput::Color{255, 0, 0, 255}));
    }
}

// Keeps the output's texture each time a new frame is reported.
class RecordingTextureOutputDelegate : public LumioTextureOutputDelegate {
public:
    void newFrameReadyFromTextureOutput(LumioTextureOutput& output) override { m_textures.push_back(output.texture()); }
    std::vector<GLuint> m_textures;
};

TEST(LumioTextureSources, TextureInAndOutKeepThePicture)
{
    const Pixels pixels = topRowRed();
    // The raw input uploads the BGRA bytes into a texture, which the loop then hands to
    // LumioTextureInput.
    auto raw = makeLumio<LumioRawDataInput>(bgraOf(pixels).data(), Size{4, 3});
    const GLuint texture = raw->outputTexture();
    ASSERT_NE(texture, 0u);

    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate);
        // Without duplication the input passes on the caller's texture id; with it, a different
        // one.
        auto input = makeLumio<LumioTextureInput>(texture, Size{4, 3}, duplicate);
        EXPECT_EQ(input->outputTexture() == texture, !duplicate);
        auto filter = makeLumio<LumioClearFilter>();
        auto output = makeLumio<LumioTextureOutput>();
        auto delegate = std::make_shared<RecordingTextureOutputDelegate>();
        output->setDelegate(delegate);
        input->addTarget(filter);
        filter->addTarget(output);
        input->processTextureWithFrameTime(MediaTime::make(2, 30));
        onQueue([] {});
        const Pixels read = readFramebuffer(*filter);
        EXPECT_TRUE(near(read.at(1, 0), red));
        EXPECT_TRUE(near(read.at(1, 2), blue));
        // The delegate hears once, and gets the filter's output texture.
        EXPECT_EQ(delegate->m_textures, std::vector<GLuint>{filter->outputTexture()});
        input.reset();
        // The caller's texture outlives a source that only borrowed it.
        EXPECT_TRUE(readOnVideoProcessingQueue([&] { return glIsTexture(texture) == GL_TRUE; }));
    }
}

TEST(LumioRawDataInput, YUVPlanesBecomeRGB)
{
    // Y at full size, U and V at half width and height: mid grey, then a full-red chroma pair.
    std::vector<uint8_t> y(8 * 6, 128), u(4 * 3, 128), v(4 * 3, 128);
    // Eight by six luma with 4 x 3 chroma planes, all at 128: mid grey with no colour.
    auto raw = makeLumio<LumioRawDataInput>(y.data(), u.data(), v.data(), Size{8, 6});
    auto filter = makeLumio<LumioClearFilter>();
    raw->addTarget(filter);
    raw->processData();
    onQueue([] {});
    EXPECT_TRUE(near(readFramebuffer(*filter).at(3, 3), {128, 128, 128, 255}));

    v.assign(v.size(), 228);   // V + 100/255: red up 1.28 x 100, green down 0.38 x 100
    raw->updateDataFromYBytes(y.data(), u.data(), v.data(), Size{8, 6});
    raw->processData();
    onQueue([] {});
    // Red 128 plus 128 reaches 256 and is held at 255, green 128 minus 38 gives 90, blue stays
    // 128; a tolerance of 3 absorbs rounding.
    EXPECT_TRUE(near(readFramebuffer(*filter).at(3, 3), {255, 90, 128, 255}, 3));
}

TEST(LumioBuffer, DelaysFramesByTheBufferSize)
{
    const std::vector<Rgba> colours{red, green, blue};
    auto raw = makeLumio<LumioRawDataInput>(bgraOf(Pixels::filled(4, 4, red)).data(), Size{4, 4});
    auto buffer = makeLumio<LumioBuffer>();
    auto filter = makeLumio<LumioClearFilter>();
    raw->addTarget(buffer);
    buffer->addTarget(filter);
    // A size of 0 is ignored, so the buffer keeps 2.
    buffer->setBufferSize(2);
    buffer->setBufferSize(0);
    EXPECT_EQ(buffer->bufferSize(), 2u);

    std::vector<Rgba> shown;
    // Pushes red, green, then blue and reads the filter after each; alpha is forced to 255 so only
    // colour is compared.
    for (const Rgba& colour : colours) {
        raw->updateDataFromBytes(bgraOf(Pixels::filled(4, 4, colour)).data(), Size{4, 4});
        raw->processData();
        onQueue([] {});
        const Rgba pixel = readFramebuffer(*filter).at(1, 1);
        shown.push_back({pixel[0], pixel[1], pixel[2], 255});
    }
    // Until two frames have arrived the targets see the empty textures: nothing of any frame.
    EXPECT_EQ(shown, (std::vector<Rgba>{{0, 0, 0, 255}, {0, 0, 0, 255}, red}));

    // Growing to 3 and then shrinking to 1 keeps the front texture, so shrinking drops entries
    // from the back.
    buffer->setBufferSize(3);
    const GLuint next = readOnVideoProcessingQueue([&] { return buffer->bufferedTextures().front(); });
    buffer->setBufferSize(1);
    EXPECT_EQ(readOnVideoProcessingQueue([&] { return buffer->bufferedTextures(); }), std::vector<GLuint>{next});
}

// A bare layer (no view) is drawn with its sublayers at its own contents scale.
TEST(LumioUIElement, PushesABareLayersPictureAtItsContentsScale)
{
    // Bounds of 4 x 2 points at scale 2 give 8 x 4 pixels; the blue sublayer covers points 2 to 4
    // across, pixels 4 to 8, so (1, 1) is red and (6, 2) blue.
    auto layer = ui::Layer::create();
    layer->setBounds({0, 0, 4, 2});
    layer->setContentsScale(2);
    layer->setBackgroundColor(Color::rgba(1, 0, 0));
    auto right = ui::Layer::create();
    right->setFrame({2, 0, 2, 2});
    right->setBackgroundColor(Color::rgba(0, 0, 1));
    layer->addSublayer(right);

    auto element = makeLumio<LumioUIElement>(layer);
    // Built from a layer alone, the element has no view.
    EXPECT_FALSE(element->view());
    EXPECT_EQ(element->layerSizeInPixels(), (Size{8, 4}));
    auto filter = makeLumio<LumioClearFilter>();
    element->addTarget(filter);
    element->update();
    const Pixels read = readFramebuffer(*filter);
    ASSERT_EQ(read.width, 8);
    ASSERT_EQ(read.height, 4);
    EXPECT_TRUE(near(read.at(1, 1), red));
    EXPECT_TRUE(near(read.at(6, 2), blue));
}

TEST(LumioUIElement, PushesTheViewsPicture)
{
    auto view = std::make_shared<ui::View>(Rect{0, 0, 4, 3});
    view->setBackgroundColor(Color::rgba(0, 1, 0));
    auto element = makeLumio<LumioUIElement>(view);
    auto filter = makeLumio<LumioClearFilter>();
    element->addTarget(filter);
    element->update();
    const Pixels read = readFramebuffer(*filter);
    // A view's read-back width must match the pixel size the element reports for its layer.
    EXPECT_EQ(read.width, int(element->layerSizeInPixels().width));
    EXPECT_TRUE(near(read.at(1, 1), green));
}

}

}
