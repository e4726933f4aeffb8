/*
 * Makes a view the top of a screen's hierarchy: it registers with the Application's window list
 * while alive, starts hidden, tracks which window is key, and hosts a root view controller's view,
 * passing unanimated appearance changes to it as the window shows, hides or swaps roots. It also
 * dispatches touches phase by phase: began touches are hit-tested and bound to gesture recognizers
 * on the hit view and its ancestors, recognizers then get their touches, and views get theirs
 * after.
 */
#include "platform/ui/app/Window.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/events/GestureArena.h"
#include "platform/ui/events/GestureRecognizer.h"

#include <algorithm>
#include <map>

namespace ui {

Window::Window(const Rect& frame) : View(frame)
{
    // Calls View::setHidden directly, skipping the root appearance and visible-order stamp of
    // Window::setHidden.
    View::setHidden(true);
    Application::shared().m_windows.push_back(this);
}

Window::~Window()
{
    auto& app = Application::shared();
    app.m_windows.erase(std::remove(app.m_windows.begin(), app.m_windows.end(), this), app.m_windows.end());
    // Clears the key pointer so the Application holds no freed window.
    if (app.m_keyWindow == this)
        app.m_keyWindow = nullptr;
}

void Window::setHidden(bool hidden)
{
    // Repeating the current state does nothing, so no appearance callbacks repeat.
    if (hidden == isHidden())
        return;
    View::setHidden(hidden);
    if (!hidden) {
        // Each show takes the next counter value, so a later-shown window has a higher order.
        m_visibleOrder = ++Application::shared().m_visibleCounter;
        setNeedsLayout();
    }
    if (m_rootViewController) {
        // The root appears or disappears at once, with no animation.
        m_rootViewController->beginAppearanceTransition(!hidden, false);
        m_rootViewController->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    auto& app = Application::shared();
    Window* previous = app.m_keyWindow;
    if (previous == this)
        return;
    // Set before the old window resigns, so its resignKeyWindow sees it is no longer key and
    // leaves the new pointer alone.
    app.m_keyWindow = this;
    if (previous)
        previous->resignKeyWindow();
    becomeKeyWindow();
    // The key window's screen takes charge of the interface's orientation.
    if (!isHidden() && m_rootViewController)
        app.keepInterfaceSupported(*this, *m_rootViewController->orientationAuthority());
}

bool Window::isKeyWindow() const { return Application::shared().m_keyWindow == this; }

void Window::resignKeyWindow()
{
    auto& app = Application::shared();
    if (app.m_keyWindow == this)
        app.m_keyWindow = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_rootViewController)
        return;
    // The old root disappears only while the window shows, and its view leaves only if still in
    // this window.
    if (auto old = m_rootViewController) {
        if (!isHidden()) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        if (old->isViewLoaded() && old->view().superview() == this)
            old->view().removeFromSuperview();
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    // Loads the new root's view and sizes it to fill and track the window.
    View& view = m_rootViewController->view();
    view.setFrame(bounds());
    view.setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    addSubview(m_rootViewController->viewPointer());
    if (!isHidden()) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

namespace {

// A recognizer in any other state gets no more touch calls.
bool isActive(GestureRecognizer::State state)
{
    using S = GestureRecognizer::State;
    return state == S::Possible || state == S::Began || state == S::Changed;
}

}

void Window::sendTouches(const Touches& touches)
{
    // Phases run in this fixed order whatever the order within `touches`; Stationary touches are
    // never grouped, so they reach nothing.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        Touches group;
        for (auto& touch : touches)
            if (touch->m_phase == phase)
                group.push_back(touch);
        if (group.empty())
            continue;

        if (phase == TouchPhase::Began) {
            for (auto& touch : group) {
                touch->m_window = this;
                View* hit = hitTest(touch->m_location);
                // A missed or blocked touch is not tracked and gets no view or recognizers, so it
                // reaches nothing later.
                if (!hit || blockedByExclusiveTouch(*hit))
                    continue;
                m_activeTouches.push_back(touch);
                touch->m_view = hit->weak_from_this();
                // Walks from the hit view up through its ancestors, so accepting recognizers are
                // attached innermost first and each joins the gesture arena.
                for (View* v = hit; v; v = v->superview())
                    for (auto& recognizer : v->gestureRecognizers())
                        if (recognizer->acceptsTouch(*touch, *hit)) {
                            touch->m_recognizers.push_back(recognizer);
                            recognizer->m_touches.push_back(touch);
                            GestureArena::join(recognizer);
                        }
            }
        }

        // Recognisers see the touches first, each the ones it tracks.
        std::vector<std::pair<std::shared_ptr<GestureRecognizer>, Touches>> byRecognizer;
        // Each live recognizer gets one call per phase with all its touches, in first-seen order.
        for (auto& touch : group)
            for (auto& weak : touch->m_recognizers) {
                auto recognizer = weak.lock();
                if (!recognizer)
                    continue;
                auto it = std::find_if(byRecognizer.begin(), byRecognizer.end(),
                                       [&](auto& entry) { return entry.first == recognizer; });
                if (it == byRecognizer.end())
                    byRecognizer.push_back({recognizer, {touch}});
                else
                    it->second.push_back(touch);
            }
        for (auto& [recognizer, tracked] : byRecognizer) {
            // Every grouped recognizer notes its location, active or not.
            recognizer->noteLocation();
            // Pending, disabled or no-longer-active recognizers are skipped but still shed
            // finished touches.
            if (isActive(recognizer->m_state) && !recognizer->m_pending && recognizer->isEnabled()) {
                switch (phase) {
                case TouchPhase::Began: recognizer->touchesBegan(tracked); break;
                case TouchPhase::Moved: recognizer->touchesMoved(tracked); break;
                case TouchPhase::Ended: recognizer->touchesEnded(tracked); break;
                case TouchPhase::Cancelled: recognizer->touchesCancelled(tracked); break;
                case TouchPhase::Stationary: break;
                }
            }
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                auto& list = recognizer->m_touches;
                for (auto& touch : tracked)
                    list.erase(std::remove(list.begin(), list.end(), touch), list.end());
            }
        }

        // Views hear after every recognizer has, and only about touches flagged as delivered to
        // their view.
        deliverToViews(group, phase);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            for (auto& touch : group)
                m_activeTouches.erase(std::remove(m_activeTouches.begin(), m_activeTouches.end(), touch),
                                      m_activeTouches.end());
    }
    GestureArena::resetFinished();
}

// A view marked exclusive takes no second finger, and while it tracks one no other view takes any.
bool Window::blockedByExclusiveTouch(View& hit) const
{
    // A view counts as exclusive when it or any ancestor is marked.
    auto exclusive = [](const View* view) {
        for (; view; view = view->superview())
            if (view->isExclusiveTouch())
                return true;
        return false;
    };
    // With no touch in progress the first finger is allowed, even on an exclusive view.
    if (m_activeTouches.empty())
        return false;
    if (exclusive(&hit))
        return true;
    // Also blocked while any tracked touch sits in an exclusive view.
    for (auto& touch : m_activeTouches)
        if (exclusive(touch->view()))
            return true;
    return false;
}

void Window::deliverToViews(const Touches& touches, TouchPhase phase)
{
    // Groups touches by target view in first-seen order; touches whose view is gone or that are
    // unflagged are skipped.
    std::vector<std::pair<std::shared_ptr<View>, Touches>> byView;
    for (auto& touch : touches) {
        auto view = touch->m_view.lock();
        if (!view || !touch->m_deliveredToView)
            continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& entry) { return entry.first == view; });
        if (it == byView.end())
            byView.push_back({view, {touch}});
        else
            it->second.push_back(touch);
    }
    for (auto& [view, list] : byView) {
        switch (phase) {
        case TouchPhase::Began: view->touchesBegan(list); break;
        case TouchPhase::Moved: view->touchesMoved(list); break;
        case TouchPhase::Ended: view->touchesEnded(list); break;
        case TouchPhase::Cancelled: view->touchesCancelled(list); break;
        case TouchPhase::Stationary: break;
        }
    }
}

}
