#pragma once
#include "src/Classes/LockScreen/LockScreenContentImporter.h"

#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

class PhotoManager;

// The import of the lock screen's shots into the photo store. Imports run on "com.example.captureProcessingQueue",
// one listener per importer; each folder is queued once at a time and the import's records make a second import
// of it add nothing.
class LockScreenImports : public LockScreenContentImporter {
public:
    // Tells the person, once a launch, that shots taken on the lock screen wait in its folders, how many and why.
    using WaitingTeller = std::function<void(int shots, const Error& cause)>;

    // The photo store the shots go to; the process's one store when none is given. The person is told of shots
    // that wait by an alert unless `tellWaiting` is given.
    explicit LockScreenImports(PhotoManager* store = nullptr, WaitingTeller tellWaiting = {});

    static constexpr const char* waitingTitle = "Lock Screen Photos Waiting";
    // The alert's message for `shots` photos that could not be stored for `cause`.
    static std::string waitingMessage(int shots, const Error& cause);
    ~LockScreenImports() override;

    void retrieveCapturedContentWithCompletion(std::function<void()> completion) override;
    // Waits until every import asked for so far has run (for the tests and the process's end).
    void waitForPendingWork();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
