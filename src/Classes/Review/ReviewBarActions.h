#pragma once
#include <functional>

#include "src/Classes/Review/ReviewBars.h"

class PhotoManager;
class ReviewDeletion;
class ReviewGrid;
class ReviewPreview;

// What each button of the review screen's bars does, and the state the bars show. Delete, Select All,
// Preview and the dice go straight to the part that does them; leaving and sharing are the screen's. Main thread.
class ReviewBarActions {
public:
    // What the actions need of the review screen itself.
    struct Host {
        std::function<void()> done;
        std::function<void()> back;
        // Share: the share side with the grid's selection.
        std::function<void()> share;
        // The Preview button outside action mode.
        std::function<void()> selectAndExport;
    };

    ReviewBarActions(Host host, ReviewGrid& grid, ReviewPreview& preview, ReviewDeletion& deletion,
                     const PhotoManager& store)
        : m_host(std::move(host)), m_grid(grid), m_preview(preview), m_deletion(deletion), m_store(store)
    {
    }

    ReviewBars::State state() const;
    void act(ReviewBars::Action action);

private:
    Host m_host;
    ReviewGrid& m_grid;
    ReviewPreview& m_preview;
    ReviewDeletion& m_deletion;
    const PhotoManager& m_store;
};
