#pragma once
#include "platform/ui/app/Orientation.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;

// Full screen covers the presenter (which disappears); a page sheet and an over-full-screen presentation
// leave it on screen behind (an alert is presented over the full screen).
enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, OverFullScreen = 5 };

// Manages one screen's view: loads it on first use, hears when it appears and disappears (in the platform's
// order), presents other controllers modally and holds child controllers.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    // Seconds an animated presentation, dismissal, push or pop takes on the run loop's clock.
    static constexpr double transitionDuration = 0.35;

    // `nibName` names the interface the view would come from; here the subclass builds that view in
    // `loadView` or `viewDidLoad`.
    explicit ViewController(std::string nibName = {});
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::string& nibName() const { return m_nibName; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    // The view, loaded (loadView, then viewDidLoad) on first access.
    View& view();
    const std::shared_ptr<View>& viewPointer();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Modal presentation. Presenting while already presenting, or from a controller whose view is in no
    // window, is refused with a log line (the completion does not run).
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, this controller itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return m_presented.get(); }
    // What this controller presented has gone, sheet or full screen (the controller under a sheet neither
    // disappears nor appears again), before the dismissal's completion runs.
    virtual void didDismissPresentedViewController() {}
    ViewController* presentingViewController() const { return m_presenting; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }

    // Children
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    ViewController* parentViewController() const { return m_parent; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    NavigationController* navigationController() const;

    // Appearance, for containers: a begin (will appear or disappear) and its end (did ...).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

    // Whether the view runs under its navigation's translucent bars (the default) or stops at their edges.
    void setExtendsLayoutUnderBars(bool extends) { m_extendsLayoutUnderBars = extends; }
    bool extendsLayoutUnderBars() const { return m_extendsLayoutUnderBars; }

    // Rotation and status bar.
    virtual uint32_t supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const
    {
        return InterfaceOrientation::Portrait;
    }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}

protected:
    // The children whose appearance follows this controller's (all by default; a navigation controller's
    // top one only).
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Runs `done` after the transition time when animated, at once otherwise.
    static void afterTransition(bool animated, std::function<void()> done);

private:
    friend class Application;
    friend class NavigationController;
    friend class Window;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    ViewController* presentationRoot();
    // The screen at the bottom of the presentations this controller takes part in.
    ViewController* presentationBase();
    // The controller whose rotation answers stand for this screen: the topmost one presented over it that covers
    // the window. A sheet, an alert or a panel laid over a screen turns with that screen and never turns it, and
    // a screen on its way out (`leaving`, or one being dismissed) no longer answers for what it leaves showing.
    ViewController* orientationAuthority(const ViewController* leaving = nullptr);
    // This controller, the children on screen and the controllers presented over it, each whose view lies in
    // `window`: the ones a turn of the interface turns.
    void collectOnScreen(const Window& window, std::vector<std::shared_ptr<ViewController>>& out);
    Rect presentedFrame(const Window& window) const;

    std::string m_nibName;
    std::string m_title;
    std::shared_ptr<View> m_view;
    // Behind a sheet while it is presented: the screen it lies over, dimmed, taking no touch.
    std::shared_ptr<View> m_backdrop;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    ModalPresentationStyle m_modalPresentationStyle = ModalPresentationStyle::PageSheet;
    bool m_extendsLayoutUnderBars = true;
    ViewController* m_parent = nullptr;
    std::vector<std::shared_ptr<ViewController>> m_children;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    std::vector<std::shared_ptr<ViewController>> m_appearanceChildren;
};

}
