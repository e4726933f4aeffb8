#pragma once
#include "platform/ui/controls/AlertView.h"

#include <functional>
#include <memory>

class PhotoManager;

// The Library's question on Done, "Finished?": Yes erases every stored photo and then lets the screen close.
class LibraryEraseQuestion : public ui::AlertViewDelegate, public std::enable_shared_from_this<LibraryEraseQuestion> {
public:
    // `erased` runs after a Yes, once the store is erased (or its failure logged).
    LibraryEraseQuestion(PhotoManager& store, std::function<void()> erased)
        : m_store(store), m_erased(std::move(erased))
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
    const std::function<void()> m_erased;
    std::shared_ptr<ui::AlertView> m_alertView;
};
