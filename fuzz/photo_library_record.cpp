// A photo's record of its saves to the photo library ("library.dt" in its folder of the store; the input's first byte
// picks what stands there, a file, a folder, a link or a named pipe, CraftedTree.h, and the rest is its content), read
// as a save asks it and written as a save records one. Nothing outside the home is opened or changed and no named
// pipe holds it; the photo is in the library in a variant exactly when the library (a scratch one, holding an asset
// made from the photo unfiltered) holds an asset made from it so; recording one variant keeps the entries read for the
// others and reads back (SaveRecordSupport.h).
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "SaveRecordSupport.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

namespace fs = std::filesystem;
namespace record = photolibraryrecord;
using fuzzsupport::Entry;
using fuzzsupport::EntryKind;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    (void)fuzzsupport::applicationHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string metadata = [] {
        auto xml = plist::serialize(plist::Dict{{photofiles::kMetadataTimeKey, 1'709'644'029.25}}, plist::Format::Xml);
        return std::string(xml->begin(), xml->end());
    }();
    const fs::path photo = fs::path("0001") / "0001";
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path root = fuzzsupport::applicationHome() / "Library" / photofiles::kPhotosFolder;
    fuzzsupport::buildTree(root,
                           {{photo / photofiles::kPhoto, EntryKind::File,
                             std::string(fuzzsupport::smallPhoto().begin(), fuzzsupport::smallPhoto().end())},
                            {photo / photofiles::kMetadata, EntryKind::File, metadata},
                            fuzzsupport::storedFile(photo / photofiles::kSavedToLibrary, {data, size})});
    PhotoManager store(root);
    store.reloadData();
    FUZZ_CHECK(store.allPhotos().size() == 1, "the photo is not in the store");
    const PhotoItem& item = *store.allPhotos().front();
    outside.forget();

    // Only the library's own word counts: an asset made from the photo unfiltered (the photo, stored the same way at
    // each input, is the same photo), whatever the record names or whether it reads at all.
    static const bool handedOver = [&] {
        return photos::PhotoLibrary::sharedPhotoLibrary()
            .performChangesAndWait([&] {
                auto request = photos::AssetCreationRequest::creationRequestForAsset();
                request->addResourceWithType(photos::ResourceType::Photo, fuzzsupport::smallPhoto());
                request->setSource(record::sourceOf(item, record::kUnfiltered));
            })
            .ok();
    }();
    FUZZ_CHECK(handedOver, "the library does not take the photo");
    const std::vector<std::string> variants{record::kAsCaptured, record::kUnfiltered,
                                            record::stamped(record::kAsCaptured), record::stamped(record::kUnfiltered)};
    for (const std::string& variant : variants)
        FUZZ_CHECK(record::inLibrary(item, variant) == (variant == record::kUnfiltered),
                   "the library's word on the photo \"" + variant + "\" is not what it holds");
    fuzzsupport::checkRecording(
        variants, [&](const std::string& variant) { return record::handedAs(item, variant); },
        [&](const std::string& variant, const std::string& asset) {
            return record::handed(item, variant, asset, record::sourceOf(item, variant));
        });
    const std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the record: " + touched);
    return 0;
}
