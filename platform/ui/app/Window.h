#pragma once
#include "platform/ui/views/View.h"

#include <memory>

namespace ui {

class ViewController;

// A top-level view on the screen: windows are hidden until shown, stack by level (alerts above the
// application's windows), and one of them is the key window that receives typing. A window is drawn and
// touched only while visible; it shows its root view controller's view.
class Window : public View {
public:
    static constexpr double levelNormal = 0;
    static constexpr double levelStatusBar = 1000;
    static constexpr double levelAlert = 2000;

    explicit Window(const Rect& frame = {});
    ~Window() override;

    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }

    void setHidden(bool hidden) override;
    virtual void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Told when this window became the key window, or lost that status; a subclass may resign by itself.
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow();

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    View* firstResponder() const { return m_firstResponder.lock().get(); }

    Point pointFromScreen(Point point) const { return pointFromSuperview(point); }
    Point pointToScreen(Point point) const { return pointToSuperview(point); }

    // Touches from the screen, in this window's coordinates.
    void sendTouches(const Touches& touches);

private:
    friend class View;
    friend class Application;
    void deliverToViews(const Touches& touches, TouchPhase phase);
    bool blockedByExclusiveTouch(View& hit) const;
    double m_windowLevel = levelNormal;
    uint64_t m_visibleOrder = 0;   // when it last became visible: stacks windows of one level
    std::shared_ptr<ViewController> m_rootViewController;
    std::weak_ptr<View> m_firstResponder;
    Touches m_activeTouches;
};

}
