#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/dispatch/Dispatch.h"

// Pairs each live photo's movie with its own stored photo's folder, keyed by the request's settings ID. The
// movie and the folder arrive from different queues in either order; both sides are kept on one serial queue
// until the other arrives, and the movie is then moved in as the photo's "live.mov".
class LivePhotoPairing {
public:
    LivePhotoPairing();
    ~LivePhotoPairing();

    // Any thread.
    void photoStored(int64_t settingsID, std::filesystem::path livePhotoPath);
    void movieFinished(int64_t settingsID, std::filesystem::path moviePath);
    // The request failed: whichever side came is dropped (a movie that came is removed).
    void requestFailed(int64_t settingsID);

    // Waits until everything handed in so far has been handled (tests, teardown).
    void flush();

private:
    struct Pair {
        std::filesystem::path destination;
        std::filesystem::path movie;
    };
    void moveIfComplete(int64_t settingsID);

    std::shared_ptr<dispatch::SerialQueue> m_queue;
    std::map<int64_t, Pair> m_pairs;   // on m_queue only
};
