/*
 * Implements a bar view and a stack-based container controller. The bar lays out a centred title
 * and a back button and picks its colours from style and translucency. The controller builds its
 * view on demand with a bar at the top and a toolbar at the bottom, places the top controller's
 * view beneath them within contentFrame, and routes push, pop and pop-to-root through switchTo,
 * which sends appearance calls, removes the old view after an optional animation and completes the
 * parent moves. Rotation and status-bar questions go to the top controller.
 */
#include "platform/ui/app/NavigationController.h"

#include "platform/ui/app/Screen.h"

#include <utility>

namespace ui {

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame), m_titleLabel(std::make_shared<Label>()), m_backButton(Button::create(ButtonType::System))
{
    m_titleLabel->setFont(Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_backButton->setTitle("Back", ControlState::Normal);
    // The back button stays hidden until updateBar finds at least two controllers on the stack.
    m_backButton->setHidden(true);
    m_backButton->setAccessibilityIdentifier("navigationBack");
    addSubview(m_titleLabel);
    addSubview(m_backButton);
    updateColors();
}

void NavigationBar::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    updateColors();
}

void NavigationBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    updateColors();
}

void NavigationBar::updateColors()
{
    // Translucent bars let some content show through at 0.85 alpha; opaque ones are fully drawn.
    double alpha = m_translucent ? 0.85 : 1;
    bool black = m_barStyle == BarStyle::Black;
    // Black gives a near-black background with a white title; Default a near-white background with
    // a black title.
    setBackgroundColor(black ? Color::white(0.07, alpha) : Color::white(0.97, alpha));
    m_titleLabel->setTextColor(black ? Color::white(1) : Color::black());
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    Rect b = bounds();
    // The title is inset 80 points each side: a 375-wide bar gives it x 80 and width 215, leaving
    // the back button its 72 points at x 8.
    m_titleLabel->setFrame({b.x() + 80, b.y(), b.width() - 160, b.height()});
    m_backButton->setFrame({b.x() + 8, b.y(), 72, b.height()});
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // Pushed without animation; before the view exists nothing is installed, and loadView installs
    // it later.
    if (root)
        pushViewController(std::move(root), false);
}

NavigationBar& NavigationController::navigationBar()
{
    // view() is called for its loading effect: m_navigationBar is only set in loadView.
    view();
    return *m_navigationBar;
}

NavigationBar& NavigationController::toolbar()
{
    view();
    return *m_toolbar;
}

void NavigationController::loadView()
{
    auto view = std::make_shared<View>(Screen::main().bounds());
    view->setBackgroundColor(Color::white(1));
    Rect b = view->bounds();
    m_navigationBar = std::make_shared<NavigationBar>(Rect{0, 0, b.width(), NavigationBar::height});
    m_navigationBar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleBottomMargin);
    // Tapping Back pops with animation; the lambda holds this controller by raw pointer.
    m_navigationBar->backButton().addAction(ControlEvent::TouchUpInside, [this](Control&) { popViewController(true); });
    m_toolbar =
        std::make_shared<NavigationBar>(Rect{0, b.height() - NavigationBar::height, b.width(), NavigationBar::height});
    m_toolbar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    // Hidden flags set before the view loaded are applied here.
    m_toolbar->setHidden(m_toolbarHidden);
    m_navigationBar->setHidden(m_navigationBarHidden);
    view->addSubview(m_navigationBar);
    view->addSubview(m_toolbar);
    setView(view);
    // A root pushed in the constructor, before the view existed, is installed now.
    if (auto* top = topViewController())
        install(*top);
    updateBar();
}

uint32_t NavigationController::supportedInterfaceOrientations() const
{
    const ViewController* top = topViewController();
    // With an empty stack the base class answers.
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::prefersStatusBarHidden() const
{
    const ViewController* top = topViewController();
    return top ? top->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}

bool NavigationController::shouldAutorotate() const
{
    const ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() const
{
    const ViewController* top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ViewController::preferredInterfaceOrientationForPresentation();
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_navigationBarHidden = hidden;
    if (m_navigationBar) {
        m_navigationBar->setHidden(hidden);
        // Showing or hiding a bar changes how much room contentFrame takes, so the visible content
        // is resized.
        if (auto* top = topViewController(); top && top->isViewLoaded())
            top->view().setFrame(contentFrame(*top));
    }
}

void NavigationController::setToolbarHidden(bool hidden)
{
    m_toolbarHidden = hidden;
    if (m_toolbar) {
        m_toolbar->setHidden(hidden);
        if (auto* top = topViewController(); top && top->isViewLoaded())
            top->view().setFrame(contentFrame(*top));
    }
}

// Translucent bars lie over the content, unless the controller keeps its view clear of the bars; opaque bars
// always take their room from it.
Rect NavigationController::contentFrame(const ViewController& controller)
{
    // With a 375x667 view, an opaque bar shown and the toolbar hidden, top is 44 and bottom 0,
    // giving {0, 44, 375, 623}; a translucent bar over a controller that extends under bars takes
    // nothing.
    Rect b = view().bounds();
    auto takes = [&](bool hidden, const NavigationBar& bar) {
        return !hidden && (!bar.isTranslucent() || !controller.extendsLayoutUnderBars());
    };
    double top = takes(m_navigationBarHidden, *m_navigationBar) ? NavigationBar::height : 0;
    double bottom = takes(m_toolbarHidden, *m_toolbar) ? NavigationBar::height : 0;
    return {0, top, b.width(), b.height() - top - bottom};
}

void NavigationController::install(ViewController& controller)
{
    View& content = controller.view();
    content.setFrame(contentFrame(controller));
    content.setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Inserted below the bar, and so below the toolbar added after it, so both bars draw over the
    // content.
    view().insertSubviewBelow(controller.viewPointer(), *m_navigationBar);
}

void NavigationController::updateBar()
{
    if (!m_navigationBar)
        return;
    auto* top = topViewController();
    m_navigationBar->titleLabel().setText(top ? top->title() : "");
    // Back shows only when there is something to pop to.
    m_navigationBar->backButton().setHidden(m_stack.size() < 2);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const
{
    // Only the top controller hears appearance calls forwarded from this one.
    if (m_stack.empty())
        return {};
    return {m_stack.back()};
}

void NavigationController::switchTo(const std::shared_ptr<ViewController>& from,
                                    const std::shared_ptr<ViewController>& to, bool animated,
                                    std::function<void()> afterRemoval)
{
    // A push or pop asked while the last one still animates (a Back tapped at once) first lets that one end,
    // so every controller hears its appearance calls in order and no view is left off screen.
    if (m_transitionEnd && *m_transitionEnd)
        std::exchange(*m_transitionEnd, nullptr)();
    // A navigation still coming on screen counts as on it: a push made during its presentation is heard by
    // both controllers, and the one covered hears its disappearance when the presentation ends.
    bool onScreen = m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    // An unloaded navigation installs nothing here; loadView installs the top when the view is
    // made.
    if (isViewLoaded() && to)
        install(*to);
    updateBar();
    // Begins in the platform's order: the one leaving will disappear, then the one coming will
    // appear; the end sends the matching did calls in the same order.
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    // Held in a shared function so either the animation's completion or the next switchTo runs it,
    // whichever comes first; exchange empties it so it runs once.
    auto end = std::make_shared<std::function<void()>>([from, to, onScreen, afterRemoval = std::move(afterRemoval)] {
        if (from && from->isViewLoaded())
            from->view().removeFromSuperview();
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        if (afterRemoval)
            afterRemoval();
    });
    m_transitionEnd = end;
    // Animates only when asked and on screen; off screen there is nothing to see move.
    afterTransition(animated && onScreen, [end] {
        if (*end)
            std::exchange(*end, nullptr)();
    });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // An empty pointer or a controller that already has a parent is ignored, so the same
    // controller cannot be pushed twice.
    if (!controller || controller->parentViewController())
        return;
    std::shared_ptr<ViewController> from = m_stack.empty() ? nullptr : m_stack.back();
    addChildViewController(controller);
    m_stack.push_back(controller);
    // didMoveToParentViewController waits for the end, after the old view is removed.
    switchTo(from, controller, animated, [controller, this] { controller->didMoveToParentViewController(this); });
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    // The root is never popped; a stack of zero or one gives nullptr.
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    popped->willMoveToParentViewController(nullptr);
    // The popped controller leaves its parent only once the transition ends.
    switchTo(popped, m_stack.back(), animated, [popped] { popped->removeFromParentViewController(); });
    return popped;
}

void NavigationController::popToRootViewController(bool animated)
{
    // Middle controllers leave without appearance calls, their views being off screen: [A, B, C,
    // D] loses C then B to become [A, D], and the final pop goes from D to A.
    while (m_stack.size() > 2) {
        auto middle = m_stack[m_stack.size() - 2];
        m_stack.erase(m_stack.end() - 2);
        middle->willMoveToParentViewController(nullptr);
        middle->removeFromParentViewController();
    }
    popViewController(animated);
}

}
