#pragma once
#include "platform/ui/controls/AlertView.h"

#include <functional>
#include <memory>
#include <vector>

class PhotoItem;
class PhotoManager;

// The Library's question on Done, "Finished?": Yes erases every photo of the folders the screen shows (each run
// shown whole as one folder; a photo stored since, which no tile counted, stays) and then lets the screen close.
class LibraryEraseQuestion : public ui::AlertViewDelegate, public std::enable_shared_from_this<LibraryEraseQuestion> {
public:
    using Photos = std::vector<std::shared_ptr<PhotoItem>>;

    // `shown` answers the photos of the folders shown; `erased` runs after a Yes, once they are erased (or the
    // failure logged).
    LibraryEraseQuestion(PhotoManager& store, std::function<Photos()> shown, std::function<void()> erased)
        : m_store(store), m_shown(std::move(shown)), m_erased(std::move(erased))
    {
    }

    // The alert made ready for the screen's next Done; dropped.
    void prepare();
    void reset() { m_alertView.reset(); }
    // Shows the prepared alert; nothing without one.
    void show();
    ui::AlertView* alertView() const { return m_alertView.get(); }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    PhotoManager& m_store;
    const std::function<Photos()> m_shown;
    const std::function<void()> m_erased;
    std::shared_ptr<ui::AlertView> m_alertView;
};
