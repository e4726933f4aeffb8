#pragma once

// The system's request for a rating of the application. The system decides whether to show its prompt; here
// each request is counted and nothing is shown.
class StoreReviewController {
public:
    static void requestReview();
    static int requestCount();
    static void resetForTesting();
};
