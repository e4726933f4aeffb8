#pragma once
#include "src/Classes/LockScreen/LockScreenContentImporter.h"

#include <memory>

class PhotoManager;

// The import of the lock screen's shots into the photo store. Imports run on "com.example.captureProcessingQueue",
// one listener per importer; each folder is queued once at a time and the import's records make a second import
// of it add nothing.
class LockScreenImports : public LockScreenContentImporter {
public:
    // The photo store the shots go to; the process's one store when none is given.
    explicit LockScreenImports(PhotoManager* store = nullptr);
    ~LockScreenImports() override;

    void retrieveCapturedContentWithCompletion(std::function<void()> completion) override;
    // Waits until every import asked for so far has run (for the tests and the process's end).
    void waitForPendingWork();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
