#pragma once
#include <functional>
#include <limits>
#include <string>

// An animation of one numeric key path of a layer ("opacity", "transform.scale", "transform.rotation",
// "transform.translation.x"), from one value to another, as the platform's basic animation. It changes only what is
// drawn while it runs; the layer's own value stays as it was set.
namespace ui {

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

struct BasicAnimation {
    static constexpr double forever = std::numeric_limits<double>::infinity();

    std::string keyPath;
    double fromValue = 0;
    double toValue = 0;
    double duration = 0.25;
    bool autoreverses = false;
    double repeatCount = 0;   // 0 plays once; `forever` never ends
    TimingFunction timing = TimingFunction::Linear;
    // Told once when the animation ends (true) or is removed or replaced before it ends (false).
    std::function<void(bool finished)> didStop;

    static BasicAnimation make(std::string keyPath, double from, double to, double duration)
    {
        BasicAnimation animation;
        animation.keyPath = std::move(keyPath);
        animation.fromValue = from;
        animation.toValue = to;
        animation.duration = duration;
        return animation;
    }

    // Seconds of all passes, or for ever.
    double totalDuration() const
    {
        double passes = repeatCount > 0 ? repeatCount : 1;
        return duration * passes * (autoreverses ? 2 : 1);
    }
    // The value drawn `elapsed` seconds after the animation began.
    double valueAt(double elapsed) const;
};

}
