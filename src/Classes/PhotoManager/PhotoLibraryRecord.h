#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Result.h"

class PhotoItem;
namespace photos {
class AssetCreationRequest;
}

// What the photo library was handed of a stored photo, kept in the photo's own folder as a cache of what the library
// holds: whichever saved it first, the review's save or the auto-save at capture, a save done again (in this
// process, or after a restart or a kill) saves only what the library lacks. The file is an XML property list
// {"<variant>": {"asset": "<localIdentifier>", "source": "<source>"}}: for each way the photo was saved (as
// captured, or through a filter, with or without the date stamp), the library asset it became and what the library
// was told it is made from (earlier versions wrote no source, or the identifier alone, {"<variant>":
// "<localIdentifier>"}, which still reads). An entry is written, atomically, before the library writes the asset. A
// record that cannot be read (damaged, or a folder in its place) is told once and moved aside within the photo's
// folder by the photo's next save, which goes on.
//
// Whether the photo is in the library is the library's own word, never the record's: the library keeps with each
// asset handed over what it was made from (its source: "photo <identity> as <variant>", the photo's identity kept with
// its own file, PhotoIdentity.h, and the variant), and the photo is in the library in a variant when the library holds
// an asset made from it in that variant, whatever the record says, or whether there is one, and whatever became of the
// photo's metadata: a save cut short or failed, or an asset removed from the library since, leaves it unsaved; a lost,
// damaged or copied record, or lost metadata, leaves it saved. The library answers for each photo in a few small reads
// however many assets it holds. What earlier versions handed over still counts: a source the entry recorded that names
// the photo's own folder and the variant (a capture time edited in the photo's metadata since changes nothing), and
// an asset handed over without a source that the entry names in the earlier form. The file goes with the photo's
// folder when the photo is removed. Any thread; one save of a photo at a time (the library's changes run one after
// another).
namespace photolibraryrecord {

// The variants a save without a filter gives the library: a RAW, live or portrait photo goes as captured, a plain
// photo unfiltered; either may carry the date stamp (stamped()).
inline constexpr const char* kAsCaptured = "as captured";
inline constexpr const char* kUnfiltered = "unfiltered";
std::string stamped(const std::string& variant);

// The photo is a RAW one (its file a DNG, rawphoto::isRaw) or has a live or portrait companion: it goes to the
// library as captured.
bool savedAsCaptured(const PhotoItem& photo);

// Before the library writes it: this variant of the photo becomes the asset `localIdentifier`, made from `source`.
Result<void> handed(const PhotoItem& photo, const std::string& variant, const std::string& localIdentifier,
                    const std::string& source);

// One change of the photo library that hands it this variant of the photo, its record written first:
// `addResources` fills the request (it is told the asset's identifier), and `done`, on the library's queue, hears
// the library's answer. A photo whose record cannot be written is not given to the library, where a save after a
// restart could not tell it was there: `done` then hears why, as a write or disk-space error of the library's.
void handToLibrary(std::shared_ptr<const PhotoItem> photo, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done);

// The asset this variant of the photo was handed to the library as; none when the record has no such entry (a
// record that cannot be read is logged and counts as none).
std::optional<std::string> handedAs(const PhotoItem& photo, const std::string& variant);
// What the library is told this variant of the photo is made from (photos::Asset::source).
std::string sourceOf(const PhotoItem& photo, const std::string& variant);

// The library holds this variant of the photo (or this process is handing it over): an asset made from it, whether or
// not the photo's record (a cache, which may be lost, damaged, or another photo's) says it was handed over.
bool inLibrary(const PhotoItem& photo, const std::string& variant);

// The same for a picture that is no photo of the store (a frame of the Turbo recording), whose record is the file
// `record`: its owner keeps it beside what the pictures come from and removes it with that. The variant names the
// picture itself (a frame by its place and its pixels), so that its source is the picture's own and the library
// answers for it whatever became of the record.
Result<void> handed(const std::filesystem::path& record, const std::string& variant, const std::string& localIdentifier,
                    const std::string& source);
void handToLibrary(std::filesystem::path record, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done);
std::optional<std::string> handedAs(const std::filesystem::path& record, const std::string& variant);
std::string sourceOf(const std::filesystem::path& record, const std::string& variant);
bool inLibrary(const std::filesystem::path& record, const std::string& variant);

}
