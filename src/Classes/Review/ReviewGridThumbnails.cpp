/*
 * Hands out the grid's filtered thumbnails through one map from a (filter, photo) pair to an entry
 * that holds either a finished image or the callbacks waiting for it. thumbnail() answers from a
 * made entry, adds its callback to an entry under way, or opens a new entry and starts make() for
 * it and for each photo of `next` not yet present. make() reads and decodes on a global queue,
 * returns to the main queue and either keeps the thumbnail as it is or passes it through
 * ReviewFilters::convertThumbnail. made() then answers every waiting callback and erases the
 * entry, or stores the image when nobody has asked yet. A weak copy of m_alive keeps answers that
 * arrive after the object is gone from touching it.
 */
#include "src/Classes/Review/ReviewGridThumbnails.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/Review/ReviewFilters.h"

void ReviewGridThumbnails::thumbnail(const std::shared_ptr<FilterItem>& filter, const std::shared_ptr<PhotoItem>& photo,
                                     const std::vector<std::shared_ptr<PhotoItem>>& next, Done done)
{
    // No photo: a null image at once, and nothing enters the map.
    if (!photo) {
        done(Image());
        return;
    }
    // What was made ahead for another filter, or for photos the grid no longer means to ask for, is let go.
    std::erase_if(m_entries, [&](const auto& entry) {
        const auto& [key, made] = entry;
        // Only made entries are let go; one under way stays, so its waiting callbacks still get
        // their answer. Example: filter A with p1…p5 made ahead, then a question for p3 with next
        // {p4, p5}: p1 and p2 go, p3, p4 and p5 stay.
        return made.image
            && (key.first != filter
                || (key.second != photo && std::find(next.begin(), next.end(), key.second) == next.end()));
    });
    const Key key{filter, photo};
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        // Under way: this question joins the others waiting for the same image.
        if (!found->second.image) {
            found->second.waiting.push_back(std::move(done));
            return;
        }
        // A made picture answers one question only: it is moved out and its entry erased.
        Image image = std::move(*found->second.image);
        m_entries.erase(found);
        done(std::move(image));
        return;
    }
    // New entry: the callback waits, and no image is there yet.
    m_entries[key].waiting.push_back(std::move(done));
    make(filter, photo);
    for (const std::shared_ptr<PhotoItem>& ahead : next) {
        // Skips null photos and any pair already made or under way, so nothing is made twice.
        if (!ahead || m_entries.count({filter, ahead}))
            continue;
        // An entry with no callback: when its image comes, made() stores it for a later question.
        m_entries[{filter, ahead}];
        make(filter, ahead);
    }
}

void ReviewGridThumbnails::forgetMade()
{
    // Entries under way are kept, so the callbacks waiting on them are still answered.
    std::erase_if(m_entries, [](const auto& entry) { return entry.second.image.has_value(); });
}

void ReviewGridThumbnails::make(const std::shared_ptr<FilterItem>& filter, const std::shared_ptr<PhotoItem>& photo)
{
    std::weak_ptr<bool> alive = m_alive;
    // Decided here, on the main thread, before the work leaves it.
    const bool plain = m_filters->isNoFilter(filter);
    dispatch::globalQueue().async([this, alive, filter, photo, plain] {
        // Runs on the global queue; several photos are read side by side there.
        Image thumb = photo->photoThumbCreateMissing(true);
        // Decoded here, side by side with the others, rather than on the main thread or the pipeline's queue.
        if (thumb && !thumb.bitmap())
            thumb = Image();
        dispatch::mainQueue().async([this, alive, key = Key{filter, photo}, plain, thumb = std::move(thumb)]() mutable {
            if (alive.expired())
                return;
            // No thumbnail, or one that could not be decoded: the shared unreadable picture, never
            // nothing.
            if (!thumb)
                return made(key, unreadablePicture());
            if (plain)
                return made(key, std::move(thumb));
            // The conversion answers through a callback, so the object is checked again before
            // made() runs.
            m_filters->convertThumbnail(key.first, std::move(thumb), [this, alive, key](Image image) {
                if (!alive.expired())
                    made(key, std::move(image));
            });
        });
    });
}

void ReviewGridThumbnails::made(const Key& key, Image image)
{
    auto found = m_entries.find(key);
    // No entry for the pair: the image is dropped.
    if (found == m_entries.end())
        return;
    // Made ahead and not yet asked for: kept until a question takes it or it is let go.
    if (found->second.waiting.empty()) {
        found->second.image = std::move(image);
        return;
    }
    // The entry is erased before the callbacks run, so a callback that asks again starts a fresh
    // entry; each one gets a copy of the image.
    std::vector<Done> waiting = std::move(found->second.waiting);
    m_entries.erase(found);
    for (const Done& done : waiting)
        done(image);
}

Image ReviewGridThumbnails::unreadablePicture()
{
    // Drawn once: every unreadable photo's cell shows the same picture. Never destroyed: a cell filled while the
    // process exits must not find it gone.
    static const Image& picture = *new Image([] {
        constexpr double side = 120;
        BitmapContext context({side, side}, true, 2);
        context.setFillColor(Color::white(0.18));
        context.fillRect({0, 0, side, side});
        // A photo's frame struck through.
        context.setStrokeColor(Color::white(0.6));
        context.setLineWidth(3);
        context.setLineCap(LineCap::Round);
        // With side 120 the frame is x 36, y 24, 48 by 36; the stroke runs from (30, 66) to (90,
        // 18), six points past its corners.
        const Rect frame{side * 0.3, side * 0.2, side * 0.4, side * 0.3};
        context.addRoundedRect(frame, 4);
        context.strokePath();
        context.beginPath();
        context.moveTo({frame.minX() - 6, frame.maxY() + 6});
        context.lineTo({frame.maxX() + 6, frame.minY() - 6});
        context.strokePath();
        // Text box at y 74.4, 108 wide and 36 high, below the frame.
        context.drawText(localized("Cannot be read"), {6, side * 0.62, side - 12, side * 0.3}, Font::systemFont(15),
                         Color::white(0.85), TextAlignment::Center, true);
        return context.makeImage();
    }());
    return picture;
}
