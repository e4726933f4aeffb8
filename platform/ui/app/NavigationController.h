#pragma once
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace ui {

enum class BarStyle { Default = 0, Black = 1 };

// The bar across the top of a navigation controller (title and back button) or its toolbar at the bottom.
class NavigationBar : public View {
public:
    static constexpr double height = 44;
    explicit NavigationBar(const Rect& frame = {});

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    Label& titleLabel() { return *m_titleLabel; }
    Button& backButton() { return *m_backButton; }

    void layoutSubviews() override;

private:
    void updateColors();
    BarStyle m_barStyle = BarStyle::Default;
    bool m_translucent = true;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_backButton;
};

// A stack of controllers of which the top one is shown; pushing and popping tell the two controllers involved
// in the platform's order (the one leaving will disappear, the one coming will appear, the one leaving did
// disappear, the one coming did appear).
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);

    NavigationBar& navigationBar();
    NavigationBar& toolbar();
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden);
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden);

    void loadView() override;

    // The screen on top answers for the navigation's rotation and status bar.
    uint32_t supportedInterfaceOrientations() const override;
    bool prefersStatusBarHidden() const override;
    bool shouldAutorotate() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void switchTo(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
                  std::function<void()> afterRemoval);
    void install(ViewController& controller);
    Rect contentFrame(const ViewController& controller);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<NavigationBar> m_toolbar;
    bool m_navigationBarHidden = false;
    bool m_toolbarHidden = true;
    // The end of the push or pop still animating (empty once it has run): a new one completes it first.
    std::shared_ptr<std::function<void()>> m_transitionEnd;
};

}
