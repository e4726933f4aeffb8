#pragma once

// How the progress popup's Cancel reaches an export in progress: the application delegate answers it by asking
// its capture screen for the review screen (made on first use) and telling that screen to dismiss its export
// popup, which does nothing when no export runs.
class ExportPopupRoute {
public:
    virtual ~ExportPopupRoute() = default;
    virtual void dismissExportPopupOfReviewScreen() = 0;
};
