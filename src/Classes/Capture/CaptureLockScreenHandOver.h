#pragma once

// The lock-screen capture's hand-over to the capture screen: the library asked for once its photos are in, or
// the settings. Main thread.
class CaptureLockScreenHandOver {
public:
    virtual ~CaptureLockScreenHandOver() = default;

    virtual void setOpenLibraryAfterContentLoading(bool open) = 0;
    virtual void showMoreView() = 0;
};
