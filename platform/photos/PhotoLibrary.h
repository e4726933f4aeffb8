#pragma once
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AuthorizationStatus.h"
#include "platform/photos/LibraryFolder.h"

namespace photos {

// The system photo library: a folder of assets (paths::photoLibrary(), read at every change so that tests and
// the --home style overrides take effect) with an index. Changes are made by blocks that create requests
// (AssetCreationRequest, AssetChangeRequest); each block runs on the library's own serial queue, its
// requests are written all or none, and the completion runs on that queue afterwards, as the platform's
// does, never on the main queue.
//
// Authorisation is a simulation: the status starts as ZENTRIX_PHOTO_AUTHORIZATION says ("authorized" when
// unset) and a user asked while it is not determined answers as setAuthorizationAnswer says (authorised).
// Denied and restricted libraries refuse every change; limited ones take new assets.
class PhotoLibrary {
public:
    using Completion = std::function<void(Result<void>)>;

    static PhotoLibrary& sharedPhotoLibrary();

    static AuthorizationStatus authorizationStatus();
    // Asks the user when the status is not determined; the handler runs on the main queue with the status.
    static void requestAuthorization(std::function<void(AuthorizationStatus)> handler);

    // Runs `changes` on the library's queue; then writes the assets its requests describe and calls
    // `completion` there. A library that is not determined asks the user first.
    void performChanges(std::function<void()> changes, Completion completion);
    // As performChanges, waiting for the outcome.
    Result<void> performChangesAndWait(std::function<void()> changes);

    // Every asset of the library, oldest creation date first. Reads the index; needs no authorisation (tests
    // and the demo count with it).
    std::vector<Asset> fetchAssets() const;
    // Whether the library holds an asset made from `source` (Asset::source), the asset `localIdentifier`, or that asset
    // handed over without a source (as applications of earlier versions handed theirs over): the library's own answer,
    // as fetchAssets would give it (an asset whose file was taken out of the folder is not held), asked of the index it
    // keeps of what its assets are made from, so that each costs a few small reads however many assets it holds. Any
    // thread; needs no authorisation.
    bool holdsAssetMadeFrom(const std::string& source) const;
    bool holdsAsset(const std::string& localIdentifier) const;
    bool holdsAssetWithoutSource(const std::string& localIdentifier) const;
    // At start, as the phone's photo service does when it starts: finishes what a writer killed mid-change left
    // behind and brings the index of sources up to date (see LibraryFolder::recover), on the library's queue, so that
    // the start does not wait for it: a large library read whole (its index of sources lost, or made by a version
    // before it) takes seconds. Changes asked for meanwhile follow it. The library's answers asked for meanwhile
    // (fetchAssets, holds...) wait for its own work, as the start's answers did: a change cut short is finished
    // before any answer, and an answer of the library read whole would cost as much again. While it waits for
    // another writer that holds the library, they answer as they do while any writer's change is under way.
    void recoverInterruptedChangesInBackground();
    // The same, waiting for its outcome and for the changes under way.
    Result<void> recoverInterruptedChanges();
    // Returns once every change asked for so far is written and its completion has run: for the end of the
    // process, so that nothing is left to write while it exits. With `timeoutSeconds` >= 0 (real time), false
    // when changes are still under way past it: a process that then ends leaves them to the next start, which
    // finishes or undoes them (recoverInterruptedChanges).
    bool waitForChangesUnderWay(double timeoutSeconds = -1);

    // The simulated user: what the status is now, and what the user answers when asked.
    void setAuthorizationStatus(AuthorizationStatus status);
    void setAuthorizationAnswer(AuthorizationStatus answer);

    // Tests: see LibraryFolder::WriteCheck; an empty check removes it.
    void setWriteCheckForTesting(LibraryFolder::WriteCheck check);
    // Tests: called on the library's queue once the start's pass (recoverInterruptedChangesInBackground) holds the
    // library, before it looks at it; an empty one removes it.
    void setStartPassHoldsForTesting(std::function<void()> holds);

private:
    PhotoLibrary();
    Result<void> applyChanges(const std::function<void()>& changes);
    // Returns once no start's pass is at work (at once on the library's queue, where each has ended).
    void waitForRecovery() const;
    Result<void> checkAccess();
    AuthorizationStatus askIfNotDetermined();

    std::shared_ptr<dispatch::SerialQueue> m_queue;
    mutable std::mutex m_mutex;   // guards the members below
    AuthorizationStatus m_status = AuthorizationStatus::Authorized;
    AuthorizationStatus m_answer = AuthorizationStatus::Authorized;
    LibraryFolder::WriteCheck m_writeCheck;
    std::function<void()> m_startPassHolds;
    int m_recoveriesAtWork = 0;   // start's passes asked for and not ended, less those waiting for another writer
    mutable std::condition_variable m_recoveryRested;   // with m_mutex: m_recoveriesAtWork fell to 0
};

}
