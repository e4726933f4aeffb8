#pragma once
#include <memory>

class ReviewScreen;

namespace ui {
class ViewController;
}

// The capture screen as what presents over it: the screen itself and the review screen it opens. Main thread.
class CapturePresenter {
public:
    virtual ~CapturePresenter() = default;

    // The screen as the window's root.
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // The review screen, made on first use.
    virtual std::shared_ptr<ReviewScreen> ric() = 0;
};
