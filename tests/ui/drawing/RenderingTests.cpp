/*
 * Checks the software renderer: view trees, layers with corner radii, borders, clipping,
 * transforms, masks and content callbacks, resizable and template images, symbol images and label
 * text are drawn into bitmaps and checked as RGBA bytes at chosen points. Every render uses scale
 * 1, so a point in a view is one pixel in the result. The `Rendering` fixture makes a temporary
 * folder per process for PNG files and deletes it in TearDown; `pixel` reads one pixel's four
 * bytes and `solid` builds a one-colour image. Two tests use no fixture, because they render only
 * free-standing views and need neither the window nor the folder.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ShapeLayer.h"

#include <array>
#include <filesystem>

#include <unistd.h>

namespace renderingtests {

using namespace ui;

namespace {

class Rendering : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The process id in the name keeps test processes running at the same time from sharing or
        // deleting each other's folder.
        folder = std::filesystem::temp_directory_path() / ("ui-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        UiTest::TearDown();
    }
    std::filesystem::path folder;
};

std::array<int, 4> pixel(const Image& image, int x, int y)
{
    // The image must carry a bitmap, as the result of `bitmap()` is dereferenced twice with no
    // check; the bytes come back in red, green, blue, alpha order, the order `solid` writes them.
    const Bitmap& bitmap = **image.bitmap();
    const uint8_t* p = bitmap.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

Image solid(int w, int h, std::array<uint8_t, 4> rgba)
{
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy(rgba.begin(), rgba.end(), bitmap.pixel(x, y));
    return Image(std::move(bitmap));
}

}

// Each point falls in exactly one of the subviews: the red square covers 10 to 40, and the round
// view with radius 20 on a 40-point square is a circle centred at (70, 30), so (51, 11) lies
// outside it.
TEST_F(Rendering, ASmallTreeSavedAsPNGHasTheExpectedPixels)
{
    auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
    root->setBackgroundColor(Color::white(1));
    auto red = std::make_shared<View>(Rect{10, 10, 30, 30});
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    auto round = std::make_shared<View>(Rect{50, 10, 40, 40});
    round->setBackgroundColor(Color::rgba(0, 0, 1));
    round->layer().setCornerRadius(20);
    auto faded = std::make_shared<View>(Rect{10, 50, 30, 30});
    faded->setBackgroundColor(Color::rgba(0, 1, 0));
    faded->setAlpha(0.5);
    auto framed = std::make_shared<View>(Rect{50, 50, 40, 20});
    framed->layer().setBorderWidth(2);
    framed->layer().setBorderColor(Color::black());
    auto clipped = std::make_shared<View>(Rect{0, 0, 40, 10});   // inside `framed`, clipped to it
    clipped->setBackgroundColor(Color::rgba(0, 0, 1));
    framed->addSubview(clipped);
    framed->setClipsToBounds(true);
    auto turned = std::make_shared<View>(Rect{60, 80, 30, 10});   // a bar turned upright about its centre
    turned->setBackgroundColor(Color::black());
    turned->setTransform(AffineTransform::rotation(M_PI / 2));
    auto hidden = std::make_shared<View>(Rect{0, 0, 100, 100});
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    for (auto& v : {red, round, faded, framed, turned, hidden})
        root->addSubview(v);

    auto path = folder / "tree.png";
    // The tree is written to PNG and read back, so the pixels checked have gone through the file
    // format.
    ASSERT_TRUE(Renderer::writePNG(Renderer::renderView(*root, 1), path));
    auto image = Image::withContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 100);

    using P = std::array<int, 4>;
    EXPECT_EQ(pixel(*image, 25, 25), (P{255, 0, 0, 255}));       // red
    EXPECT_EQ(pixel(*image, 5, 5), (P{255, 255, 255, 255}));     // background
    EXPECT_EQ(pixel(*image, 70, 30), (P{0, 0, 255, 255}));       // the round one's middle
    EXPECT_EQ(pixel(*image, 51, 11), (P{255, 255, 255, 255}));   // ... and a rounded-away corner
    auto half = pixel(*image, 25, 65);
    // Green at alpha 0.5 over white keeps green at 255 and halves red: 255 × 0.5 ≈ 128.
    EXPECT_NEAR(half[0], 128, 2);   // green at alpha 0.5 over white
    EXPECT_EQ(half[1], 255);
    // The framed view spans 50 to 90 and 50 to 70 and has no background; its 2-point border covers
    // x 50, and its clipped subview fills y 50 to 60, hence blue at (70, 55) and white at (75,
    // 66).
    EXPECT_EQ(pixel(*image, 50, 60), (P{0, 0, 0, 255}));         // the border's left edge
    EXPECT_EQ(pixel(*image, 70, 55), (P{0, 0, 255, 255}));       // the clipped subview inside the border
    EXPECT_EQ(pixel(*image, 75, 66), (P{255, 255, 255, 255}));   // the frame's inside below it
    // The bar, 60 to 90 by 80 to 90 with centre (75, 85), turned 90° covers 70 to 80 by 70 to 100,
    // so (75, 77) is black and (62, 85) is empty.
    EXPECT_EQ(pixel(*image, 75, 77), (P{0, 0, 0, 255}));         // the turned bar stands upright...
    EXPECT_EQ(pixel(*image, 62, 85), (P{255, 255, 255, 255}));   // ...so its old left end is empty
}

TEST_F(Rendering, PicturesTextAndTheScreenWithItsWindows)
{
    // The 4 by 4 picture is drawn scaled to its 20-point frame, so (10, 10) falls inside it.
    auto picture = std::make_shared<ImageView>(solid(4, 4, {0, 255, 0, 255}));
    picture->setFrame({0, 0, 20, 20});
    auto label = std::make_shared<Label>(Rect{0, 30, 100, 30});
    label->setText("Zentrix");
    label->setTextColor(Color::black());
    window->setBackgroundColor(Color::white(1));
    window->addSubview(picture);
    window->addSubview(label);

    Image screen = Renderer::renderScreen(1);
    EXPECT_EQ(screen.pixelWidth(), 393);
    EXPECT_EQ(pixel(screen, 10, 10), (std::array<int, 4>{0, 255, 0, 255}));
    // Counts pixels with red below 100 in the label's area; more than 20 shows text was drawn
    // without depending on glyph shapes.
    int dark = 0;
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            dark += pixel(screen, x, y)[0] < 100;
    EXPECT_GT(dark, 20);   // the text is there

    auto cover = std::make_shared<Window>(Rect{0, 0, 393, 852});
    cover->setWindowLevel(Window::levelAlert);
    cover->setBackgroundColor(Color::black().withAlpha(0.5));
    cover->makeKeyAndVisible();
    // The alert-level window, half-transparent black, is drawn over the white-backed window, so
    // the green 255 at (10, 10) becomes about 128.
    EXPECT_NEAR(pixel(Renderer::renderScreen(1), 10, 10)[1], 128, 2);   // the alert window dims what is below
}

TEST_F(Rendering, ResizablePicturesKeepTheirCapsAndTemplatesTakeTheTint)
{
    // A 3 x 3 picture: black edge pixels around a red middle; stretched with 1-point caps.
    Bitmap bitmap(3, 3);
    // Only the centre pixel is red; the eight around it are black.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            bool middle = x == 1 && y == 1;
            p[0] = middle ? 255 : 0, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    auto view = std::make_shared<ImageView>(Image(std::move(bitmap)).resizableWithCapInsets({1, 1, 1, 1}));
    view->setFrame({0, 0, 30, 30});
    Image drawn = Renderer::renderView(*view, 1);
    // With 1-point caps stretched to 30 points, the edge column and the corner stay black and only
    // the centre stretches, so (15, 15) is red.
    EXPECT_EQ(pixel(drawn, 0, 15), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(drawn, 15, 15), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(drawn, 29, 29), (std::array<int, 4>{0, 0, 0, 255}));

    // A template image is drawn in the view's tint, so its white pixels come out blue.
    auto icon = std::make_shared<ImageView>(solid(2, 2, {255, 255, 255, 255}).asTemplate());
    icon->setFrame({0, 0, 10, 10});
    icon->setTintColor(Color::rgba(0, 0, 1));
    EXPECT_EQ(pixel(Renderer::renderView(*icon, 1), 5, 5), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(Rendering, SymbolsAreTemplatesDrawnInTheButtonsTint)
{
    // Symbol images are templates at the main screen's scale, and an unknown name yields a null
    // image rather than a failure.
    Image gear = systemSymbolImage("gearshape", 16);
    ASSERT_FALSE(gear.isNull());
    EXPECT_TRUE(gear.isTemplate());
    EXPECT_EQ(gear.scale(), Screen::main().scale());
    EXPECT_TRUE(systemSymbolImage("camera.filters.fill", 16).isTemplate());
    EXPECT_TRUE(systemSymbolImage("no.such.symbol", 16).isNull());

    auto button = Button::create(ButtonType::System, Rect{0, 0, 40, 40});
    button->setTintColor(Color::rgba(1, 0, 0));
    button->setImage(systemSymbolImage("bolt.fill", 30), ControlState::Normal);
    Image drawn = Renderer::renderView(*button, 1);
    // Only clearly opaque pixels are counted: more than 50 must be red and none may be any other
    // colour, so the whole symbol takes the red tint.
    int red = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            auto p = pixel(drawn, x, y);
            if (p[3] > 200)
                (p[0] > 200 && p[1] < 40 && p[2] < 40 ? red : other)++;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
}

// A disabled button looks disabled, custom or system, unless it has a picture of its own for that state.
TEST_F(Rendering, ADisabledButtonIsDrawnDimmedUnlessItHasItsOwnDisabledLook)
{
    // Returns the highest alpha in the 40 by 40 render, which drops when the button is drawn
    // dimmed.
    auto brightest = [](const Image& drawn) {
        int most = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                most = std::max(most, pixel(drawn, x, y)[3]);
        return most;
    };
    for (ButtonType type : {ButtonType::Custom, ButtonType::System}) {
        SCOPED_TRACE(type == ButtonType::Custom ? "custom" : "system");
        auto button = Button::create(type, Rect{0, 0, 40, 40});
        button->setImage(systemSymbolImage("gearshape", 30), ControlState::Normal);
        const int enabled = brightest(Renderer::renderView(*button, 1));
        button->setEnabled(false);
        const int disabled = brightest(Renderer::renderView(*button, 1));
        EXPECT_GT(enabled, 200);
        // Dimming must bring the most opaque pixel below half its enabled value, yet an image set
        // for the Disabled state is drawn at full strength, and enabling again restores the exact
        // enabled value.
        EXPECT_LT(disabled, enabled / 2);
        button->setImage(systemSymbolImage("lock", 30), ControlState::Disabled);
        EXPECT_GT(brightest(Renderer::renderView(*button, 1)), 200);
        button->setEnabled(true);
        EXPECT_EQ(brightest(Renderer::renderView(*button, 1)), enabled);
    }
}

TEST_F(Rendering, ALayersPictureMayComeFromACallbackAtEachDrawing)
{
    auto view = std::make_shared<View>(Rect{0, 0, 8, 8});
    int asked = 0;
    view->layer().setContents(solid(1, 1, {255, 0, 0, 255}));   // the callback wins over a set picture
    // The provider is called at each render and takes the place of the set contents: the first
    // call gives blue, the second green, so two renders ask twice; the 2 × 2 result fills the 8 ×
    // 8 view, so (4, 4) shows it.
    view->layer().setContentsProvider([&] {
        ++asked;
        return solid(2, 2,
                     asked == 1 ? std::array<uint8_t, 4>{0, 0, 255, 255} : std::array<uint8_t, 4>{0, 255, 0, 255});
    });
    EXPECT_EQ(pixel(Renderer::renderView(*view, 1), 4, 4), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(Renderer::renderView(*view, 1), 4, 4), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(asked, 2);
}

// A mask hides all of a layer outside its outline, sublayers included: a shape layer's path where it is placed,
// a plain layer's rounded bounds.
TEST_F(Rendering, AMaskShowsOnlyWhatLiesInsideItsOutline)
{
    // The view is red, 40 by 20, and its subview paints the lower half, y 10 to 20, blue.
    auto view = std::make_shared<View>(Rect{0, 0, 40, 20});
    view->setBackgroundColor(Color::rgba(1, 0, 0));
    auto inner = std::make_shared<View>(Rect{0, 10, 40, 10});
    inner->setBackgroundColor(Color::rgba(0, 0, 1));
    view->addSubview(inner);
    const std::array<int, 4> clear{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};

    auto rounded = ShapeLayer::create();
    rounded->setFrame(view->bounds());
    // Only the top-left and bottom-right corners are rounded, with radius 10, so the mask cuts (0,
    // 0) and (39, 19) while (39, 0) and (0, 19) stay sharp.
    rounded->setPath(
        BezierPath::bezierPathWithRoundedRect(view->bounds(), RectCorner::TopLeft | RectCorner::BottomRight, {10, 10}));
    view->layer().setMask(rounded);
    Image picture = Renderer::renderView(*view, 1);
    EXPECT_EQ(pixel(picture, 0, 0), clear);     // the rounded top left
    EXPECT_EQ(pixel(picture, 39, 0), red);      // a sharp corner
    EXPECT_EQ(pixel(picture, 0, 19), blue);     // the subview's sharp corner
    EXPECT_EQ(pixel(picture, 39, 19), clear);   // the subview, hidden at the rounded bottom right
    EXPECT_EQ(pixel(picture, 20, 5), red);

    auto window = Layer::create();
    // The plain layer used as a mask keeps only x 10 to 30 with 4-point rounded corners: (5, 5)
    // and (35, 15) fall outside it and (10, 0) in its cut corner.
    window->setFrame({10, 0, 20, 20});
    window->setCornerRadius(4);
    view->layer().setMask(window);
    picture = Renderer::renderView(*view, 1);
    EXPECT_EQ(pixel(picture, 5, 5), clear);
    EXPECT_EQ(pixel(picture, 10, 0), clear);   // its rounded corner
    EXPECT_EQ(pixel(picture, 15, 5), red);
    EXPECT_EQ(pixel(picture, 15, 15), blue);
    EXPECT_EQ(pixel(picture, 35, 15), clear);

    // Removing the mask draws the whole view again.
    view->layer().setMask(nullptr);
    EXPECT_EQ(pixel(Renderer::renderView(*view, 1), 0, 0), red);
}

// A one-line label too narrow for its text shows as much as fits, cut at a whole character, and an ellipsis.
TEST(LabelText, AOneLineLabelTooNarrowForItsTextEndsItWithAnEllipsis)
{
    const Font font = Font::systemFont(17);
    struct Case {
        const char* name;
        std::string text;
        int lines;
        double width;
        bool cut;
    };
    const std::string promotion = "Try Clipora, the video editor for your bursts and time lapses";
    // "fits" shows its text unchanged, "too long" and "accented letters" must be cut, and
    // "wrapping", with no line limit, shows the whole promotion over several lines.
    for (const Case& c : std::initializer_list<Case>{
             {"fits", "Clipora", 1, 200, false},
             {"too long", promotion, 1, 200, true},
             {"accented letters", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 1, 60,
              true},
             {"wrapping", promotion, 0, 200, false},
         }) {
        SCOPED_TRACE(c.name);
        Label label({0, 0, c.width, 44});
        label.setFont(font);
        label.setNumberOfLines(c.lines);
        label.setText(c.text);
        const std::string shown = label.drawnText();
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // The ellipsis is three bytes in UTF-8, so the last three bytes are compared and the rest
        // is the head.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
        const std::string head = shown.substr(0, shown.size() - 3);
        EXPECT_FALSE(head.empty());
        EXPECT_EQ(c.text.rfind(head, 0), 0u);   // the start of the text, whole characters only
        // The byte after the head must not be a UTF-8 continuation byte (10xxxxxx), so the cut
        // never splits a two-byte "é".
        EXPECT_NE(static_cast<unsigned char>(c.text[head.size()]) & 0xC0, 0x80);
        // The cut text with its ellipsis must fit the label's width.
        EXPECT_LE(measureText(shown, font).width, c.width);
    }
    // A label that may shrink its text shrinks it to fit, never cuts it.
    for (const char* text : {"Focal Distance:", "Shutter Speed:", "Temperature:"}) {
        Label label({0, 0, 90, 20});
        label.setFont(Font::systemFont(12));
        // With shrinking allowed down to half size, each title keeps all its characters, and the
        // font it is drawn in makes it measure 90 or less.
        label.setAdjustsFontSizeToFitWidth(true);
        label.setMinimumScaleFactor(0.5);
        label.setText(text);
        EXPECT_EQ(label.drawnText(), text);
        EXPECT_LE(measureText(text, label.drawnFont()).width, 90);
    }
}

// A switch or segmented control that cannot be used now (a setting the shooting mode rules out) shows faded.
TEST(ControlDrawing, ADisabledControlDrawsFaded)
{
    auto on = std::make_shared<Switch>(Rect{0, 0, 51, 31});
    on->setOn(true);
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Off", "3"});
    segments->setFrame({0, 0, 120, 32});
    segments->setSelectedSegmentIndex(0);
    struct Case {
        const char* name;
        std::shared_ptr<Control> control;
        int x, y;   // a point of the filled, selected part
    };
    // Each point lies in the filled part of an on switch or the selected first segment, where the
    // enabled drawing is opaque enough to compare.
    for (const Case& c : {Case{"switch", on, 8, 15}, Case{"segments", segments, 6, 6}}) {
        SCOPED_TRACE(c.name);
        const auto enabled = pixel(Renderer::renderView(*c.control, 1), c.x, c.y);
        c.control->setEnabled(false);
        const auto disabled = pixel(Renderer::renderView(*c.control, 1), c.x, c.y);
        c.control->setEnabled(true);
        // Only alpha is compared: the disabled drawing must be below 60% of the enabled opacity at
        // the same point.
        EXPECT_LT(disabled[3], enabled[3] * 0.6) << enabled[3];
    }
}

}
