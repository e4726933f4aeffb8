#pragma once

class MVPlayer;

// What a screen hears of a filtered player; every call comes on the main thread.
class MVPlayerDelegate {
public:
    virtual ~MVPlayerDelegate() = default;
    // After a load: false when the movie's tracks could not be read.
    virtual void playerVideoLoaded(MVPlayer&, bool /*loaded*/) {}
    // The position, as a fraction of the movie's duration.
    virtual void playerProgressChanged(MVPlayer&, float /*progress*/) {}
    // Play started or stopped.
    virtual void playerStateChanged(MVPlayer&) {}
    // The filter catalogue's thumbnail source is the current frame now.
    virtual void gotFiltersPreviewThumb(MVPlayer&) {}
};
