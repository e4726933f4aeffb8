#pragma once
#include "platform/foundation/Result.h"

class LumioMovie;

// What a movie source tells its owner (both optional).
class LumioMovieDelegate {
public:
    virtual ~LumioMovieDelegate() = default;
    // Reading on its own has reached the end.
    virtual void didCompletePlayingMovie(LumioMovie&) {}
    // The movie cannot be read, or reading it failed or stopped short: the owner ends its job as failed.
    virtual void cancelConvert(LumioMovie&, const Error&) {}
};
