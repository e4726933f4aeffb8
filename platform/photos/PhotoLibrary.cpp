/*
 * Runs the shared photo library's changes and answers its questions about the folder, with a
 * simulated authorisation status. Each change block runs on the library's serial queue through
 * applyChanges, which gathers the requests made while the block runs, checks access, prepares
 * every asset, then hands them all to LibraryFolder::add. m_mutex guards the status, the simulated
 * answer, the test hooks and the count of start's passes at work. Questions wait on
 * m_recoveryRested until that count falls to zero, and waitForChangesUnderWay queues an empty
 * block behind the changes already asked for.
 */
#include "platform/photos/PhotoLibrary.h"

#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WallClock.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/ChangeTransaction.h"
#include "platform/photos/PhotosError.h"
#include "platform/photos/PreparedAsset.h"

namespace photos {

namespace {

AuthorizationStatus statusFromEnvironment()
{
    const char* name = std::getenv("ZENTRIX_PHOTO_AUTHORIZATION");
    // An unset or empty variable, and a name that is none of the five, both leave the library
    // authorised; only the unknown name is warned of.
    if (!name || !*name)
        return AuthorizationStatus::Authorized;
    if (auto status = authorizationStatusNamed(name))
        return *status;
    zlog::warning("ZENTRIX_PHOTO_AUTHORIZATION=", name,
                  " is none of notDetermined, restricted, denied, authorized, "
                  "limited; the photo library is authorised");
    return AuthorizationStatus::Authorized;
}

}

// The status is read from the environment once, when the shared library is first built;
// setAuthorizationStatus replaces it afterwards.
PhotoLibrary::PhotoLibrary()
    : m_queue(dispatch::SerialQueue::create("photos.library")), m_status(statusFromEnvironment())
{
}

PhotoLibrary& PhotoLibrary::sharedPhotoLibrary()
{
    static PhotoLibrary library;
    return library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus()
{
    PhotoLibrary& library = sharedPhotoLibrary();
    std::lock_guard lock(library.m_mutex);
    return library.m_status;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler)
{
    // The simulated user answers at once, so the status is settled before the handler is queued,
    // and the handler gets that value even if the status changes before it runs.
    AuthorizationStatus status = sharedPhotoLibrary().askIfNotDetermined();
    dispatch::mainQueue().async([handler = std::move(handler), status] {
        if (handler)
            handler(status);
    });
}

AuthorizationStatus PhotoLibrary::askIfNotDetermined()
{
    std::lock_guard lock(m_mutex);
    // Only NotDetermined takes the simulated answer; a decided status stays. Example:
    // NotDetermined with answer Denied becomes Denied, and later asks return Denied whatever the
    // answer is set to.
    if (m_status == AuthorizationStatus::NotDetermined)
        m_status = m_answer;
    return m_status;
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void PhotoLibrary::setAuthorizationAnswer(AuthorizationStatus answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void PhotoLibrary::setWriteCheckForTesting(LibraryFolder::WriteCheck check)
{
    std::lock_guard lock(m_mutex);
    m_writeCheck = std::move(check);
}

void PhotoLibrary::setStartPassHoldsForTesting(std::function<void()> holds)
{
    std::lock_guard lock(m_mutex);
    m_startPassHolds = std::move(holds);
}

void PhotoLibrary::performChanges(std::function<void()> changes, Completion completion)
{
    m_queue->async([this, changes = std::move(changes), completion = std::move(completion)] {
        Result<void> result = applyChanges(changes);
        if (completion)
            completion(std::move(result));
    });
}

Result<void> PhotoLibrary::performChangesAndWait(std::function<void()> changes)
{
    Result<void> result;
    m_queue->sync([&] { result = applyChanges(changes); });
    return result;
}

Result<void> PhotoLibrary::checkAccess()
{
    switch (askIfNotDetermined()) {
    case AuthorizationStatus::Authorized:
    case AuthorizationStatus::Limited: return {};
    case AuthorizationStatus::Denied:
        return photosError(AccessUserDenied, "the user has denied access to the photo library");
    case AuthorizationStatus::Restricted:
    // Restricted, and a NotDetermined left because the simulated answer is itself NotDetermined,
    // both fall through to the globally-denied error below.
    case AuthorizationStatus::NotDetermined: break;
    }
    return photosError(AccessGloballyDenied, "access to the photo library is restricted on this device");
}

Result<void> PhotoLibrary::applyChanges(const std::function<void()>& changes)
{
    // The transaction is open while the block runs; the requests the block creates are read from
    // it afterwards.
    ChangeTransaction transaction;
    if (changes)
        changes();
    // Access is checked after the block has run, so a refused library still runs the block but
    // writes none of its requests, and the error goes to the completion.
    if (auto access = checkAccess(); !access)
        return access;
    if (transaction.requests().empty())
        return {};
    // One time for the whole change: every asset without a date of its own gets this same creation
    // date.
    double now = secondsSince1970();
    std::vector<PreparedAsset> prepared;
    // Every asset is prepared before any is written; the first that fails returns its error and
    // the change writes nothing.
    for (const auto& request : transaction.requests()) {
        auto asset = prepareAsset(*request, now);
        if (!asset)
            return asset.error();
        prepared.push_back(std::move(*asset));
    }
    LibraryFolder::WriteCheck check;
    {
        std::lock_guard lock(m_mutex);
        // The check is copied under the lock and used without it, so m_mutex is not held across
        // the write.
        check = m_writeCheck;
    }
    auto added = LibraryFolder(paths::photoLibrary()).add(std::move(prepared), check);
    if (!added)
        return added.error();
    return {};
}

std::vector<Asset> PhotoLibrary::fetchAssets() const
{
    // Each question first waits for a start's pass at work, then reads through a fresh
    // LibraryFolder.
    waitForRecovery();
    return LibraryFolder(paths::photoLibrary()).assets();
}

bool PhotoLibrary::holdsAssetMadeFrom(const std::string& source) const
{
    waitForRecovery();
    return LibraryFolder(paths::photoLibrary()).holds({sourceindex::Key::Kind::Source, source});
}

bool PhotoLibrary::holdsAsset(const std::string& localIdentifier) const
{
    waitForRecovery();
    return LibraryFolder(paths::photoLibrary()).holds({sourceindex::Key::Kind::Identifier, localIdentifier});
}

bool PhotoLibrary::holdsAssetWithoutSource(const std::string& localIdentifier) const
{
    waitForRecovery();
    return LibraryFolder(paths::photoLibrary())
        .holds({sourceindex::Key::Kind::IdentifierWithoutSource, localIdentifier});
}

void PhotoLibrary::recoverInterruptedChangesInBackground()
{
    // At work from now until it ends, but for the time it waits for another writer.
    auto atWork = std::make_shared<bool>(true);   // guarded by m_mutex
    {
        std::lock_guard lock(m_mutex);
        // Counted before the block is queued, so a question asked before the pass starts already
        // waits for it.
        ++m_recoveriesAtWork;
    }
    auto setAtWork = [this, atWork](bool now) {
        std::lock_guard lock(m_mutex);
        // Only a change of this pass's flag moves the count, so repeated calls with the same value
        // count once. Example: count 1; recover reports false (waiting for another writer) and it
        // falls to 0, waking waiters; true brings it back to 1; the end drops it to 0.
        if (*atWork == now)
            return;
        *atWork = now;
        m_recoveriesAtWork += now ? 1 : -1;
        if (m_recoveriesAtWork == 0)
            m_recoveryRested.notify_all();
    };
    // The second block runs if the first is dropped, taking the pass off the count so no question
    // waits for it forever.
    m_queue->async(dispatch::whenDropped(
        [this, setAtWork] {
            // The callback's flag is false while recover waits for another writer and true once it
            // holds the library; while waiting the pass is not counted, so questions do not block
            // behind the other writer.
            const Result<void> recovered = LibraryFolder(paths::photoLibrary()).recover([&](bool holding) {
                setAtWork(holding);
                std::function<void()> holds;
                {
                    std::lock_guard lock(m_mutex);
                    holds = m_startPassHolds;
                }
                if (holding && holds)
                    holds();
            });
            if (!recovered)
                zlog::error("The photo library could not finish an interrupted save: ", recovered.error().message);
            // Taken off the count whether recover succeeded or not; a failure is only logged.
            setAtWork(false);
        },
        [setAtWork] { setAtWork(false); }));
}

Result<void> PhotoLibrary::recoverInterruptedChanges()
{
    Result<void> recovered;
    // Run on the queue, so it follows every change already asked for.
    m_queue->syncOrRunHere([&] { recovered = LibraryFolder(paths::photoLibrary()).recover(); });
    return recovered;
}

void PhotoLibrary::waitForRecovery() const
{
    // On the queue every pass has ended, since passes run on it too, and waiting there would never
    // end.
    if (m_queue->isCurrent())
        return;
    std::unique_lock lock(m_mutex);
    if (m_recoveriesAtWork == 0)
        return;
    zlog::info("photo library: an answer waits for the start's pass over the library");
    m_recoveryRested.wait(lock, [this] { return m_recoveriesAtWork == 0; });
}

bool PhotoLibrary::waitForChangesUnderWay(double timeoutSeconds)
{
    if (m_queue->isCurrent())
        return true;   // asked by a change itself: every change before it is written
    // Shared with the queue's block, which may outlive a wait that gave up.
    auto reached = std::make_shared<dispatch::Semaphore>();
    // The block signals whether it runs or is dropped; on the serial queue it runs only after
    // every block queued before it.
    m_queue->async(dispatch::whenDropped([reached] { reached->signal(); }, [reached] { reached->signal(); }));
    return reached->wait(timeoutSeconds);
}

}
