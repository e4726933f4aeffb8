/*
 * Gathers what the bars show from the grid, the user defaults and the photo store, and turns each
 * bar action into a call on the grid, the preview, the deletion or the host's callbacks. state()
 * is built anew on each call, so it follows the grid's current selection and the store's current
 * group.
 */
#include "src/Classes/Review/ReviewBarActions.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewDeletion.h"
#include "src/Classes/Review/ReviewGrid.h"
#include "src/Classes/Review/ReviewPreview.h"

ReviewBars::State ReviewBarActions::state() const
{
    ReviewBars::State state;
    state.selectingPhotos = m_grid.selectingPhotos();
    state.selected = m_grid.selectedCount();
    state.allSelected = m_grid.isAllSelected();
    state.foldersOn = UserDefaults::standardUserDefaults().boolForKey(keys::createFoldersIsOn);
    const int group = m_store.currentGroupIndex();
    const auto groups = m_store.groups();
    // The folder number is set only when the current group index names an existing group; a
    // negative or too large index leaves it empty, so the title reads "Review".
    if (group >= 0 && size_t(group) < groups.size())
        state.folderNumber = groups[size_t(group)]->iden();
    return state;
}

void ReviewBarActions::act(ReviewBars::Action action)
{
    switch (action) {
    case ReviewBars::Action::Done: return m_host.done();
    case ReviewBars::Action::SelectAll: return m_grid.selectAllOrNone();
    case ReviewBars::Action::Preview: return m_preview.previewPhotos();
    // A null entries pointer makes deletion take the grid's own selection as its batch.
    case ReviewBars::Action::Delete: return m_deletion.deleteWarning(nullptr);
    case ReviewBars::Action::Share: return m_host.share();
    case ReviewBars::Action::Back: return m_host.back();
    // True asks for a new set of random variants before the filter grid is filled again.
    case ReviewBars::Action::Dice: return m_grid.updateFiltersPicker(true);
    case ReviewBars::Action::SelectAndExport: return m_host.selectAndExport();
    }
}
