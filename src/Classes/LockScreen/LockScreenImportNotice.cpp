/*
 * Relays the import-done notice: the observer only posts its callback to the main queue, so the
 * screens' refresh never runs on the import's thread.
 */
#include "src/Classes/LockScreen/LockScreenImportNotice.h"

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"

NotificationCenter::Token observeLockScreenImports(std::function<void()> onMainQueue)
{
    return NotificationCenter::defaultCenter().addObserver(
        capturescreen::lockedCaptureContentNotification, nullptr,
        [onMainQueue = std::move(onMainQueue)](const Notification&) { dispatch::mainQueue().async(onMainQueue); });
}
