#include "tests/support/UiTest.h"

#include "platform/ui/views/Label.h"

namespace layouttests {

using namespace ui;
using A = LayoutAttribute;

namespace {

class Layout : public UiTest {
protected:
    std::shared_ptr<View> add(Rect frame = {})
    {
        auto view = std::make_shared<View>(frame);
        root->addSubview(view);
        return view;
    }
    // A 24-point square placed by constraints: its x and y attributes at these offsets from the root's left and
    // top; answers its width constraint.
    std::shared_ptr<LayoutConstraint> addSquare(std::shared_ptr<View>& view, A x, double left, A y, double top)
    {
        view = add();
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        auto width = LayoutConstraint::fixed(*view, A::Width, 24);
        LayoutConstraint::activate({width, LayoutConstraint::fixed(*view, A::Height, 24),
                                    LayoutConstraint::equal(*view, x, *root, A::Left, left),
                                    LayoutConstraint::equal(*view, y, *root, A::Top, top)});
        dispatch::RunLoop::main().drain();
        return width;
    }
    void SetUp() override
    {
        UiTest::SetUp();
        root = std::make_shared<View>(Rect{0, 0, 390, 844});
        window->addSubview(root);
    }
    std::shared_ptr<View> root;
};

// Counts its layout passes.
struct Counting : View {
    int passes = 0;
    void layoutSubviews() override
    {
        ++passes;
        View::layoutSubviews();
    }
};

}

TEST_F(Layout, AutoresizingSpreadsTheChangeOverTheFlexibleParts)
{
    struct Case {
        uint32_t mask;
        Rect expected;   // of a (10, 20, 100, 50) view when its superview grows from 390 x 844 to 490 x 944
    };
    using namespace Autoresizing;
    for (auto [mask, expected] : std::initializer_list<Case>{
             {None, {10, 20, 100, 50}},
             {FlexibleRightMargin | FlexibleBottomMargin, {10, 20, 100, 50}},
             {FlexibleLeftMargin | FlexibleTopMargin, {110, 120, 100, 50}},
             {FlexibleWidth | FlexibleHeight, {10, 20, 200, 150}},
             {FlexibleLeftMargin | FlexibleRightMargin, {10 + 100 * 10.0 / 290, 20, 100, 50}}}) {
        root->setFrame({0, 0, 390, 844});
        auto view = add({10, 20, 100, 50});
        view->setAutoresizingMask(mask);
        root->setFrame({0, 0, 490, 944});
        EXPECT_NEAR(view->frame().x(), expected.x(), 1e-9) << mask;
        EXPECT_EQ(view->frame().y(), expected.y()) << mask;
        EXPECT_EQ(view->frame().size, expected.size) << mask;
        view->removeFromSuperview();
    }
}

// The capture screen's top row: a trailing button, then each next one to the left of it, centred on it.
TEST_F(Layout, ConstraintsChainAcrossSiblingsAndTakeIntrinsicSizes)
{
    auto torch = add();
    auto camera = add();
    auto badge = std::make_shared<Label>();
    root->addSubview(badge);
    for (auto* v : {torch.get(), camera.get(), static_cast<View*>(badge.get())})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    badge->setText("7");
    LayoutConstraint::activate({
        LayoutConstraint::equal(*torch, A::Top, *root, A::Top, 40),
        LayoutConstraint::equal(*torch, A::Trailing, *root, A::Trailing, -20),
        LayoutConstraint::fixed(*torch, A::Width, 44),
        LayoutConstraint::fixed(*torch, A::Height, 44),
        LayoutConstraint::equal(*camera, A::CenterY, *torch, A::CenterY),
        LayoutConstraint::equal(*camera, A::Trailing, *torch, A::Leading, -20),
        LayoutConstraint::equal(*camera, A::Width, *torch, A::Width),
        LayoutConstraint::make(*camera, A::Height, camera.get(), A::Width, 0.5),
        LayoutConstraint::equal(*badge, A::CenterX, *camera, A::Trailing),
        LayoutConstraint::equal(*badge, A::CenterY, *camera, A::Top),
    });
    EXPECT_EQ(torch->constraints().size(), 2u);   // its own width and height; the rest live on the root
    root->layoutIfNeeded();
    EXPECT_EQ(torch->frame(), (Rect{326, 40, 44, 44}));
    EXPECT_EQ(camera->frame(), (Rect{262, 51, 44, 22}));
    Size text = badge->intrinsicContentSize();
    EXPECT_GT(text.width, 0);
    EXPECT_EQ(badge->frame(), (Rect{306 - text.width / 2, 51 - text.height / 2, text.width, text.height}));
}

TEST_F(Layout, ChangingAConstantLaysOutAgainAtTheEndOfThePass)
{
    std::shared_ptr<View> view;
    auto width = addSquare(view, A::Left, 5, A::Top, 5);
    EXPECT_EQ(view->frame().width(), 24);
    width->setConstant(40);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(view->frame(), (Rect{5, 5, 40, 24}));
    width->setActive(false);
    EXPECT_TRUE(view->constraints().size() == 1);
}

TEST_F(Layout, ATurnedViewKeepsItsOwnSizeAndTurnsAboutThePlaceItsConstraintsGive)
{
    // A count badge turned with the device, then widened for a longer count: it stays as wide as its
    // constraint says along its own text, and stands across its anchor as before.
    std::shared_ptr<View> view;
    auto width = addSquare(view, A::CenterX, 70, A::CenterY, 700);
    view->setTransform(AffineTransform::rotation(-1.5707963267948966));
    width->setConstant(40);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(view->bounds().size, (Size{40, 24}));
    EXPECT_EQ(view->center(), (Point{70, 700}));
    view->setTransform(AffineTransform::identity());
    EXPECT_EQ(view->frame(), (Rect{50, 688, 40, 24}));
}

TEST_F(Layout, LayoutSubviewsRunsOnceForEachRequest)
{
    auto view = std::make_shared<Counting>();
    root->addSubview(view);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(view->passes, 1);
    view->setFrame({0, 0, 10, 10});
    view->setFrame({0, 0, 20, 20});
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(view->passes, 2);
    view->setFrame({5, 5, 20, 20});   // moving without resizing asks for nothing
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(view->passes, 2);
}

// An alert's view, new and apart from the screen, asked for layout while a pass was already coming for another view:
// the pass must lay it out too, or its buttons stay without a size.
TEST_F(Layout, AViewAskingWhileAPassIsComingForAnotherIsLaidOutInThatPass)
{
    auto apart = std::make_shared<Counting>();
    auto other = std::make_shared<View>();
    other->setFrame({0, 0, 10, 10});
    apart->setFrame({0, 0, 10, 10});
    root->setFrame({0, 0, 300, 300});
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(apart->passes, 1);
    EXPECT_FALSE(apart->needsLayout());
    EXPECT_FALSE(root->needsLayout());
}

}
