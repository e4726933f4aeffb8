/*
 * Runs a controller's life on screen: lazy view loading, modal presentation and dismissal over a
 * window, and appearance callbacks passed down to children. Owning links point down (m_presented,
 * m_children) and raw ones point back (m_presenting, m_parent), which the destructor clears.
 * Presenting and dismissing ask the Application to turn the interface before views move, begin
 * appearance at once, and end it in an afterTransition callback that also lets the interface
 * follow the device again.
 */
#include "platform/ui/app/ViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"

#include <algorithm>

namespace ui {

ViewController::ViewController(std::string nibName) : m_nibName(std::move(nibName)) {}

// Clears the raw pointers back to this controller held by its view, its children and its presented
// controller.
ViewController::~ViewController()
{
    if (m_view && m_view->m_viewController == this)
        m_view->m_viewController = nullptr;
    for (auto& child : m_children)
        child->m_parent = nullptr;
    if (m_presented)
        m_presented->m_presenting = nullptr;
}

View& ViewController::view() { return *viewPointer(); }

// Loads only while no view is set: loadView runs, a view with the screen's bounds stands in if it
// set none, then viewDidLoad.
const std::shared_ptr<View>& ViewController::viewPointer()
{
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(std::make_shared<View>(Screen::main().bounds()));
        viewDidLoad();
    }
    return m_view;
}

// The old view's back link is cleared only while it still names this controller.
void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view && m_view->m_viewController == this)
        m_view->m_viewController = nullptr;
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = this;
}

void ViewController::loadView()
{
    auto view = std::make_shared<View>(Screen::main().bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(std::move(view));
}

ViewController* ViewController::presentationRoot()
{
    ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

// Steps from presented to presenter, each time through that presenter's outermost container.
// Example: A presents B and C is B's child; from C the root is B, then A, which has no presenter.
ViewController* ViewController::presentationBase()
{
    ViewController* base = presentationRoot();
    while (base->m_presenting)
        base = base->m_presenting->presentationRoot();
    return base;
}

// Keeps the last full-screen controller met walking up the presented chain, stopping at `leaving`
// or at one already disappearing. Example: this presents full-screen X, X presents sheet S; the
// answer is X, or this controller if X is `leaving`.
ViewController* ViewController::orientationAuthority(const ViewController* leaving)
{
    ViewController* authority = this;
    for (ViewController* over = m_presented.get();
         over && over != leaving && over->m_appearance != Appearance::Disappearing; over = over->m_presented.get())
        if (over->m_modalPresentationStyle == ModalPresentationStyle::FullScreen)
            authority = over;
    return authority;
}

// This one joins only with its view loaded and in `window`; its children and presented controller
// are searched either way.
void ViewController::collectOnScreen(const Window& window, std::vector<std::shared_ptr<ViewController>>& out)
{
    if (isViewLoaded() && m_view->window() == &window)
        out.push_back(shared_from_this());
    for (auto& child : childrenForAppearance())
        child->collectOnScreen(window, out);
    if (m_presented)
        m_presented->collectOnScreen(window, out);
}

// Pad sheets are centered, at most 540 by 620 with at least 20 points left on each side: 768 by
// 1024 gives {114, 202, 540, 620}. Other sheets start 54 down: 375 by 812 gives {0, 54, 375, 758}.
Rect ViewController::presentedFrame(const Window& window) const
{
    Rect bounds = window.bounds();
    if (m_modalPresentationStyle != ModalPresentationStyle::PageSheet)
        return bounds;
    if (Device::current().isPad()) {
        Size size{std::min(540.0, bounds.width() - 40), std::min(620.0, bounds.height() - 40)};
        return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
    }
    constexpr double sheetTop = 54;
    return {0, sheetTop, bounds.width(), bounds.height() - sheetTop};
}

// Animated, `done` runs on a later turn of the main queue; otherwise before this returns.
void ViewController::afterTransition(bool animated, std::function<void()> done)
{
    if (animated)
        dispatch::mainQueue().after(transitionDuration, std::move(done));
    else
        done();
}

// How log lines name a controller: its interface's name, else its title.
static std::string describe(const ViewController& controller)
{
    if (!controller.nibName().empty())
        return controller.nibName();
    return controller.title().empty() ? std::string("a view controller") : "\"" + controller.title() + "\"";
}

// Presents from this controller's outermost container; links are set before the turn so the new
// controller can be the orientation authority.
void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    // A null controller is ignored and the completion never runs.
    if (!controller)
        return;
    ViewController* presenter = presentationRoot();
    if (presenter->m_presented) {
        zlog::warning("Attempt to present ", describe(*controller), " on ", describe(*presenter),
                      " which is already presenting");
        return;
    }
    // Refused when the controller is already presented, is someone's child, or is the presenter
    // itself.
    if (controller->m_presenting || controller->m_parent || controller.get() == presenter) {
        zlog::warning("Attempt to present ", describe(*controller), " which is already shown elsewhere");
        return;
    }
    // An unloaded presenter view counts as in no window; it is not loaded here.
    Window* window = presenter->isViewLoaded() ? presenter->m_view->window() : nullptr;
    if (!window) {
        zlog::warning("Attempt to present ", describe(*controller), " on ", describe(*presenter),
                      " whose view is not in the window hierarchy");
        return;
    }
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    // A screen comes up as the phone is held when it turns that way, else in an orientation it supports; a
    // sheet comes up as the screen it lies over stands.
    Application::shared().turnInterfaceForScreen(*window, *presenter->presentationBase()->orientationAuthority());

    // Loads the view if needed; framed after the turn, so it matches the window's current bounds.
    View& view = controller->view();
    view.setFrame(controller->presentedFrame(*window));
    view.setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    bool covers = controller->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    if (controller->m_modalPresentationStyle == ModalPresentationStyle::PageSheet) {
        view.layer().setCornerRadius(10);
        view.setClipsToBounds(true);
        // The screen beside and above the sheet stays in sight, dimmed: it is not what the sheet's controls act
        // on, and none of its controls takes a touch until the sheet has gone.
        controller->m_backdrop = std::make_shared<View>(window->bounds());
        controller->m_backdrop->setBackgroundColor(Color::white(0, 0.4));
        controller->m_backdrop->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        controller->m_backdrop->setAccessibilityIdentifier("sheet-backdrop");
        // Added before the sheet's view, so the backdrop lies under it.
        window->addSubview(controller->m_backdrop);
    }
    window->addSubview(controller->viewPointer());

    // Only a full-screen presentation makes the presenter disappear; other styles leave it
    // appeared.
    if (covers)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // Held weakly, so the pending end does not keep the presenter alive.
    std::weak_ptr<ViewController> weakPresenter = presenter->weak_from_this();
    afterTransition(animated, [weakPresenter, controller, covers, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        if (auto presenter = weakPresenter.lock(); presenter && covers) {
            presenter->endAppearanceTransition();
            // Removed only while the presenter still presents this controller and has a view.
            if (presenter->m_presented == controller && presenter->m_view)
                presenter->m_view->removeFromSuperview();
        }
        // Once on top, the screen follows how the device is held, as far as it turns.
        Application::shared().attemptRotationToDeviceOrientation();
        if (completion)
            completion();
    });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    ViewController* root = presentationRoot();
    // The presenter is the root when it presents something, else the root's presenter, so either
    // side of a presentation dismisses the same chain.
    ViewController* presenter = root->m_presented ? root : root->m_presenting;
    // Nothing presented, or a dismissal already under way: the completion never runs.
    if (!presenter || !presenter->m_presented || presenter->m_presented->m_appearance == Appearance::Disappearing)
        return;
    std::shared_ptr<ViewController> presented = presenter->m_presented;
    if (presented->m_appearance == Appearance::Appearing) {
        // Still coming in: the presentation's end would take the presenter's view off the window after this
        // dismissal put it back, leaving nothing on screen. Dismiss once it has arrived.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        // Retries after one transition time with the same completion; if this controller has been
        // freed meanwhile, nothing runs.
        dispatch::mainQueue().after(transitionDuration, [weakSelf, animated, completion = std::move(completion)] {
            if (auto self = weakSelf.lock())
                self->dismissViewController(animated, completion);
        });
        return;
    }
    std::vector<std::shared_ptr<ViewController>> chain;   // the presented one and all it presents, topmost last
    for (auto c = presented; c; c = c->m_presented)
        chain.push_back(c);
    bool uncovers = presented->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    Window* window = presented->m_view ? presented->m_view->window() : nullptr;
    // The screen coming back turns the interface as it would for a presentation before it is shown, and its
    // view, off the window while covered, takes the window as it now stands.
    if (window)
        Application::shared().turnInterfaceForScreen(
            *window, *presenter->presentationBase()->orientationAuthority(presented.get()));
    // The presenter's view, off the window only under a full-screen presentation, returns below
    // the presented one, framed by its own presentation when it is itself presented.
    if (uncovers && window && presenter->m_view && !presenter->m_view->superview()) {
        presenter->m_view->setFrame(presenter->m_presenting ? presenter->presentedFrame(*window) : window->bounds());
        window->insertSubviewBelow(presenter->m_view, *presented->m_view);
    }

    // Disappearance begins topmost first; the uncovered presenter's appearance begins last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (uncovers)
        presenter->beginAppearanceTransition(true, animated);

    std::weak_ptr<ViewController> weakPresenter = presenter->weak_from_this();
    afterTransition(animated, [weakPresenter, chain, uncovers, completion = std::move(completion)] {
        auto presenter = weakPresenter.lock();
        if (presenter && uncovers)
            presenter->endAppearanceTransition();
        // Topmost first, each view and backdrop leaves its superview before that controller's
        // disappearance ends.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->m_view)
                (*it)->m_view->removeFromSuperview();
            if (auto backdrop = std::exchange((*it)->m_backdrop, nullptr))
                backdrop->removeFromSuperview();
            (*it)->endAppearanceTransition();
        }
        // Links inside the dismissed chain are cleared so its controllers no longer hold one
        // another.
        for (auto& c : chain) {
            c->m_presenting = nullptr;
            c->m_presented.reset();
        }
        // Dropped only if the presenter still points at the dismissed controller.
        if (presenter && presenter->m_presented == chain.front())
            presenter->m_presented.reset();
        // Back on top, the screen follows how the device is held now, as far as it turns, whatever turned while
        // the screen over it was leaving.
        Application::shared().attemptRotationToDeviceOrientation();
        // Runs only when the presenter presents nothing now, before `completion`.
        if (presenter && !presenter->m_presented)
            presenter->didDismissPresentedViewController();
        if (completion)
            completion();
    });
}

// Ignores null, itself and a child already here. A child of another parent is removed there first
// (getting didMoveToParentViewController(nullptr)), then willMoveToParentViewController(this) runs
// before it joins.
void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    if (!child || child->m_parent == this || child.get() == this)
        return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

// `keep` holds this controller alive while erasing it drops the parent's reference;
// shared_from_this needs it owned by a shared_ptr.
void ViewController::removeFromParentViewController()
{
    ViewController* parent = m_parent;
    if (!parent)
        return;
    auto keep = shared_from_this();
    auto& list = parent->m_children;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; }), list.end());
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

// Ancestors only, nearest first; this controller itself is not checked.
NavigationController* ViewController::navigationController() const
{
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* navigation = dynamic_cast<NavigationController*>(p))
            return navigation;
    return nullptr;
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const { return m_children; }

// A repeat in the same direction returns before reaching children, while the opposite direction
// reverses even mid-transition. The children are snapshotted so the end reaches the same ones.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        m_appearance = Appearance::Appearing;
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    m_appearanceAnimated = animated;
    m_appearanceChildren = childrenForAppearance();
    for (auto& child : m_appearanceChildren)
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    auto children = std::move(m_appearanceChildren);
    m_appearanceChildren.clear();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        // An end with no begin in progress does nothing, children included.
        return;
    }
    for (auto& child : children)
        child->endAppearanceTransition();
}

uint32_t ViewController::supportedInterfaceOrientations() const
{
    return Device::current().isPad() ? InterfaceOrientationMask::All : InterfaceOrientationMask::AllButUpsideDown;
}

// Bits sit at the enum's value: LandscapeLeft is 4, 1 << 4 is 16, its mask bit; Unknown gives bit
// 0, which no InterfaceOrientationMask value sets.
bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return supportedInterfaceOrientations() & (1u << unsigned(orientation));
}

}
