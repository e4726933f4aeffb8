#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphics/Image.h"

class FilterItem;
class PhotoItem;
class ReviewFilters;

// The photo grid's thumbnails, each drawn through the screen's current filter. The grid asks for one thumbnail at
// a time and waits for it; drawn one by one, the cells of a newly chosen filter would fill one after another. So
// the first question for a photo that is not under way starts a batch of it and of the photos the grid will ask
// for next: their thumbnails are read and decoded on worker threads side by side and go through the filter one
// after another as they come, the filter set up once for all of them (ReviewFilters::convertThumbnail). A later
// question is answered at once from what is made, or as soon as its thumbnail is; a photo no thumbnail can be made of
// is answered with a picture that says so, never with nothing. Main thread.
class ReviewGridThumbnails {
public:
    using Done = std::function<void(Image)>;

    explicit ReviewGridThumbnails(std::shared_ptr<ReviewFilters> filters) : m_filters(std::move(filters)) {}

    // `photo`'s thumbnail through `filter` (none: the thumbnail as stored), answered once on the main queue, with
    // unreadablePicture() when it could not be made (a null image only for no photo). `next` are the photos the grid is
    // expected to ask for after it: those not yet made or under way are made in the same batch.
    void thumbnail(const std::shared_ptr<FilterItem>& filter, const std::shared_ptr<PhotoItem>& photo,
                   const std::vector<std::shared_ptr<PhotoItem>>& next, Done done);
    // Thumbnails made ahead and not asked for are let go (the grid's pictures were dropped).
    void forgetMade();

    // What a photo's cell shows when no thumbnail of it can be made (its file damaged, or no picture at all): that it
    // cannot be read, so that a person sees why and the grid is whole. Main thread.
    static Image unreadablePicture();

private:
    using Key = std::pair<std::shared_ptr<FilterItem>, std::shared_ptr<PhotoItem>>;
    struct Entry {
        std::optional<Image> image;   // made, not yet asked for
        std::vector<Done> waiting;    // asked for, not yet made
    };
    void make(const std::shared_ptr<FilterItem>& filter, const std::shared_ptr<PhotoItem>& photo);
    void made(const Key& key, Image image);

    std::shared_ptr<ReviewFilters> m_filters;
    std::map<Key, Entry> m_entries;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);   // answers that come back after the screen went
};
