#pragma once
#include <memory>
#include <vector>

#include "src/Classes/PhotoBrowser/PreviewEntry.h"

class NewPhotoBrowser;
class PhotoItem;

// What the photo browser asks of the screen that opened it. The browser saves and deletes nothing itself: it
// hands each request here and waits for saveDeleteCompleted() once the batch is done. Entries are copies of the
// browser's own, as they stand when asked.
class NewPhotoBrowserDelegate {
public:
    virtual ~NewPhotoBrowserDelegate() = default;

    // The select button toggled `entry` (its isSelected the new value).
    virtual void previewImageSelectUnselect(NewPhotoBrowser&, const PreviewEntry& entry) { (void)entry; }
    // Save, or delete, the current entry or every selected one; `entries` may be empty ("All" with nothing
    // selected), and the browser still waits for the completion.
    virtual void previewImageSaved(NewPhotoBrowser&, const std::vector<PreviewEntry>& entries) { (void)entries; }
    virtual void previewImageDeleted(NewPhotoBrowser&, const std::vector<PreviewEntry>& entries) { (void)entries; }
    // The filter shortcut: the opener's filter mode for `photo`.
    virtual void openFilterMode(NewPhotoBrowser&, const std::shared_ptr<PhotoItem>& photo) { (void)photo; }
};
