#pragma once

// Whether the capture screen counts as the one a person sees. The screens it opens clear it as they cover the
// screen and set it again as they close. Main thread.
class CaptureVisibility {
public:
    virtual ~CaptureVisibility() = default;

    virtual bool isVisible() const = 0;
    virtual void setIsVisible(bool visible) = 0;
};
