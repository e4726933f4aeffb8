// Turning the primary picture and the items shown with it: each item's rotation and mirror properties are
// folded with the new orientation into one rotation and at most one mirror. Apart from the metadata items
// (HeifMetadataItems.cpp) because a turn touches only properties and their associations, never an item's bytes.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/graphics/HeifBoxes.h"

namespace heif::boxes {

namespace {

// Turns and mirrors of a picture as integer matrices over (x, y) with y growing downwards.
struct Turn {
    std::array<int, 4> m{1, 0, 0, 1};

    Turn then(const Turn& next) const
    {
        const auto& a = next.m;
        return {{a[0] * m[0] + a[1] * m[2], a[0] * m[1] + a[1] * m[3], a[2] * m[0] + a[3] * m[2],
                 a[2] * m[1] + a[3] * m[3]}};
    }
    bool operator==(const Turn&) const = default;
};

const Turn quarterCounterClockwise{{0, 1, -1, 0}};
const Turn mirrorLeftRight{{-1, 0, 0, 1}};
const Turn mirrorTopBottom{{1, 0, 0, -1}};

Turn turnOf(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up: return {};
    case ImageOrientation::Down: return {{-1, 0, 0, -1}};
    case ImageOrientation::Left: return quarterCounterClockwise;
    case ImageOrientation::Right: return {{0, -1, 1, 0}};
    case ImageOrientation::UpMirrored: return mirrorLeftRight;
    case ImageOrientation::DownMirrored: return mirrorTopBottom;
    case ImageOrientation::LeftMirrored: return {{0, 1, 1, 0}};
    case ImageOrientation::RightMirrored: return {{0, -1, -1, 0}};
    }
    return {};
}

Turn quarterTurns(int count)
{
    Turn turn;
    for (int i = 0; i < count; ++i)
        turn = turn.then(quarterCounterClockwise);
    return turn;
}

// The turn a rotation or mirror property makes, if it is one. A mirror of axis 0 turns the picture upside down
// and one of axis 1 mirrors it left to right, as the reader we ship (and its writer) take them.
std::optional<Turn> turnOfProperty(const Property& property)
{
    bool rotation = property.type == fourCC("irot"), mirror = property.type == fourCC("imir");
    if (!rotation && !mirror)
        return std::nullopt;
    if (property.box.size() != 9)
        refuse("a rotation or mirror property of an unknown size");
    uint8_t value = property.box[8];
    if (rotation)
        return quarterTurns(value & 3);
    return value & 1 ? mirrorLeftRight : mirrorTopBottom;
}

plist::Data propertyBox(const char (&type)[5], uint8_t value)
{
    Writer writer;
    size_t start = writer.beginBox(fourCC(type));
    writer.u8(value);
    writer.endBox(start);
    return writer.bytes;
}

// The 1-based index of a property with these bytes, added when there is none.
uint32_t propertyIndex(Meta& meta, const char (&type)[5], uint8_t value)
{
    plist::Data box = propertyBox(type, value);
    auto found = std::find_if(meta.properties.begin(), meta.properties.end(),
                              [&](const Property& property) { return property.box == box; });
    if (found != meta.properties.end())
        return uint32_t(found - meta.properties.begin()) + 1;
    meta.properties.push_back({fourCC(type), std::move(box)});
    return uint32_t(meta.properties.size());
}

bool swapsSides(const Turn& turn) { return turn.m[0] == 0; }

// The size property the same as `property` with its width and height exchanged, added when there is none.
uint32_t swappedSizeIndex(Meta& meta, const Property& property)
{
    if (property.box.size() != 20)
        refuse("a picture size property of an unknown size");
    plist::Data box = property.box;
    std::rotate(box.begin() + 12, box.begin() + 16, box.end());
    auto found = std::find_if(meta.properties.begin(), meta.properties.end(),
                              [&](const Property& other) { return other.box == box; });
    if (found != meta.properties.end())
        return uint32_t(found - meta.properties.begin()) + 1;
    meta.properties.push_back({fourCC("ispe"), std::move(box)});
    return uint32_t(meta.properties.size());
}

// libheif writes a turned picture's rotation ahead of its size property and that size as shown, turned; it reads
// the properties in order, a quarter turn exchanging the sides read so far. Moved behind the size, where the
// format wants it and where every other reader takes it from, such a rotation would exchange the sides again:
// the size becomes the coded picture's, which is what the format means by it.
void sizeBeforeTurns(Meta& meta, std::vector<Association>& associations)
{
    Turn before;
    for (Association& association : associations) {
        if (association.index == 0)
            continue;
        const Property& property = meta.properties[association.index - 1];
        if (auto made = turnOfProperty(property)) {
            before = before.then(*made);
        } else if (property.type == fourCC("ispe")) {
            if (swapsSides(before))
                association.index = swappedSizeIndex(meta, property);
            return;
        }
    }
}

}

void turnItem(Meta& meta, uint32_t itemId, ImageOrientation orientation)
{
    auto entry = std::find_if(meta.associations.begin(), meta.associations.end(),
                              [&](const ItemAssociations& e) { return e.itemId == itemId; });
    if (entry == meta.associations.end()) {
        meta.associations.push_back({itemId, {}});
        entry = meta.associations.end() - 1;
    }
    sizeBeforeTurns(meta, entry->associations);
    Turn turn;
    std::vector<Association> kept;
    for (const Association& association : entry->associations) {
        auto made = association.index ? turnOfProperty(meta.properties[association.index - 1]) : std::nullopt;
        if (made)
            turn = turn.then(*made);
        else
            kept.push_back(association);
    }
    turn = turn.then(turnOf(orientation));
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (bool mirrored : {false, true}) {
            Turn candidate = quarterTurns(rotation);
            if (mirrored)
                candidate = candidate.then(mirrorTopBottom);
            if (candidate != turn)
                continue;
            // Rotation before mirror: the order readers apply them in; the mirror is the one of axis 0.
            if (rotation)
                kept.push_back({true, propertyIndex(meta, "irot", uint8_t(rotation))});
            if (mirrored)
                kept.push_back({true, propertyIndex(meta, "imir", 0)});
            entry->associations = std::move(kept);
            return;
        }
    }
    refuse("a turn that is no rotation or mirror");
}

void dropUnusedTurns(Meta& meta)
{
    std::vector<bool> used(meta.properties.size() + 1, false);
    for (const auto& entry : meta.associations)
        for (const Association& association : entry.associations)
            used[association.index] = true;
    std::vector<uint32_t> newIndex(meta.properties.size() + 1, 0);
    std::vector<Property> kept;
    for (size_t i = 0; i < meta.properties.size(); ++i) {
        const FourCC type = meta.properties[i].type;
        bool turnProperty = type == fourCC("irot") || type == fourCC("imir") || type == fourCC("ispe");
        if (turnProperty && !used[i + 1])
            continue;
        kept.push_back(std::move(meta.properties[i]));
        newIndex[i + 1] = uint32_t(kept.size());
    }
    meta.properties = std::move(kept);
    for (auto& entry : meta.associations)
        for (Association& association : entry.associations)
            association.index = newIndex[association.index];
}

std::vector<uint32_t> itemsTurningWithPrimary(const Meta& meta)
{
    std::vector<uint32_t> items{meta.primary};
    for (const Reference& reference : meta.references) {
        bool follows = reference.type == fourCC("auxl") || reference.type == fourCC("thmb");
        if (follows && std::find(reference.to.begin(), reference.to.end(), meta.primary) != reference.to.end()
            && std::find(items.begin(), items.end(), reference.from) == items.end())
            items.push_back(reference.from);
    }
    return items;
}

}
