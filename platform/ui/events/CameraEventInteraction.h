#pragma once
#include <functional>

namespace ui {

class View;

// Something a view takes part in beyond touches; the view keeps it for its life.
class Interaction {
public:
    virtual ~Interaction() = default;
    View* view() const { return m_view; }

private:
    friend class View;
    View* m_view = nullptr;
};

enum class CameraEventPhase { Began, Updated, Ended, Cancelled };

// The presses of the phone's hardware camera button, as the system hands them to the application in front: to
// the interaction of its frontmost view that has one.
class CameraEventInteraction : public Interaction {
public:
    explicit CameraEventInteraction(std::function<void(CameraEventPhase)> handler) : m_handler(std::move(handler)) {}

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void handle(CameraEventPhase phase) const
    {
        if (m_enabled && m_handler)
            m_handler(phase);
    }

private:
    std::function<void(CameraEventPhase)> m_handler;
    bool m_enabled = true;
};

}
