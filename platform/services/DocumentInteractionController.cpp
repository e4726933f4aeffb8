/*
 * Stands in for the platform's "open in" menu. Presenting checks that the file exists, logs it and
 * records it as a hand-off in one process-wide record. The static accessors read that record back
 * under the same mutex.
 */
#include "platform/services/DocumentInteractionController.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace {

struct Records {
    std::mutex mutex;
    std::optional<DocumentInteractionController::HandOff> last;
    int count = 0;
};

// Built on the first call, which C++ makes thread-safe, and kept for the rest of the process.
// Every reader and writer locks its mutex.
Records& records()
{
    static Records kept;
    return kept;
}

}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect&, ui::View&, bool)
{
    std::error_code error;
    // The error_code overload never throws. A missing path, a directory or an unreadable one all
    // answer false and leave the records untouched.
    if (!std::filesystem::is_regular_file(m_url, error)) {
        zlog::error("open in: no file to offer at ", m_url.string());
        return false;
    }
    zlog::info("open in: ", m_url.filename().string(), " as ", m_uti);
    Records& kept = records();
    std::lock_guard lock(kept.mutex);
    // Only a successful presentation replaces the last hand-off and raises the count, so a refusal
    // is never counted.
    kept.last = HandOff{m_url, m_uti, m_annotation};
    ++kept.count;
    return true;
}

std::optional<DocumentInteractionController::HandOff> DocumentInteractionController::lastHandOff()
{
    Records& kept = records();
    std::lock_guard lock(kept.mutex);
    return kept.last;
}

int DocumentInteractionController::handOffCount()
{
    Records& kept = records();
    std::lock_guard lock(kept.mutex);
    return kept.count;
}

void DocumentInteractionController::clearRecordsForTesting()
{
    Records& kept = records();
    std::lock_guard lock(kept.mutex);
    kept.last.reset();
    kept.count = 0;
}
