/*
 * Counts review requests in an atomic shared by the whole process and logs each one without
 * showing anything; tests read or reset the count.
 */
#include "platform/services/StoreReviewController.h"

#include "platform/foundation/Log.h"

#include <atomic>

namespace {
std::atomic<int> s_requests{0};
}

void StoreReviewController::requestReview()
{
    ++s_requests;
    zlog::info("Review requested");
}

int StoreReviewController::requestCount() { return s_requests; }

void StoreReviewController::resetForTesting() { s_requests = 0; }
