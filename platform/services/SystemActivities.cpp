#include "platform/services/SystemActivities.h"

#include <cerrno>
#include <map>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/InterruptedWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageFormat.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/PhotoDecoder.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/Pasteboard.h"

namespace {

// An item as the bytes of a file of some kind: a picture's (JPEG, PNG, HEIC) or a camera's RAW photo's (DNG).
struct EncodedItem {
    plist::Data data;
    std::string extension;        // "jpeg", "png", "heic", "dng"
    std::string typeIdentifier;   // "public.jpeg", ..., "com.adobe.raw-image"
    std::string mimeType;         // "image/jpeg", ..., "image/x-adobe-dng"
};

std::string extensionOf(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png: return "png";
    case ImageFormat::Heic: return "heic";
    case ImageFormat::Jpeg: break;
    }
    return "jpeg";
}

EncodedItem pictureFile(plist::Data data, ImageFormat format)
{
    return {std::move(data), extensionOf(format), typeIdentifierOfFormat(format), "image/" + extensionOf(format)};
}

// What a receiver makes of an item that is a RAW photo's bytes: the DNG as it is (a file, a copy, a library's
// photo), or the picture it develops into where only a picture will do (a mail's attachment).
enum class RawItems { AsDng, Developed };

// A picture as a file of `format`, with `properties` written into it. Its pixels are had once and held while they are
// encoded: a picture that lets its pixels go once nobody holds them (a RAW photo developed when asked) is made once,
// not for this check and again for the encoding.
Result<EncodedItem> encodedPicture(const Image& picture, ImageFormat format, const plist::Dict& properties = {})
{
    Result<BitmapRef> pixels = picture.bitmap();
    if (!pixels)
        return makeError("the picture cannot be read: " + pixels.error().message, EINVAL);
    Result<plist::Data> data = encodeImage(picture, format, 0.9, properties);
    if (!data)
        return data.error();
    return pictureFile(std::move(*data), format);
}

// What a photo's file says of the shot, for the picture developed from it to say it too: its capture date, camera and
// exposure, and its location where it has one. The sizes and the layout of the file's own pixels stay behind.
plist::Dict shotMetadataOf(const plist::Data& dng)
{
    Result<plist::Dict> properties = copyImageProperties(dng);
    if (!properties) {
        zlog::warning("the RAW photo's metadata cannot be read: ", properties.error().message);
        return {};
    }
    plist::Dict shot;
    for (const char* dictionary :
         {ImageProperty::ExifDictionary, ImageProperty::TIFFDictionary, ImageProperty::GPSDictionary})
        if (auto found = properties->find(dictionary); found != properties->end())
            shot[dictionary] = found->second;
    return shot;
}

// A DNG item's picture, developed whole: from its file where the item is one, the bytes let go first, so that a
// RAW photo's 100 MB are not held beside the picture they develop into.
Result<Image> developedWhole(const SharedBytes& item, std::shared_ptr<const plist::Data> bytes)
{
    std::optional<Result<files::FileDescriptor>> file = item.openFile();
    if (!file)
        return photodecoder::develop(*bytes);
    bytes.reset();
    if (!*file)
        return file->error();
    return photodecoder::decodeOpenFile((*file)->get(), item.name());
}

// A picture becomes a file of `pictureFormat` (PNG, lossless, as a copy should be; or a JPEG); bytes stay as they
// are when they are a picture or a DNG, once they are known to decode: bytes whose first bytes name a picture but
// which are damaged past them are no photo.
Result<EncodedItem> encoded(const ActivityItem& item, ImageFormat pictureFormat, RawItems raw)
{
    const SharedBytes* shared = std::get_if<SharedBytes>(&item);
    if (!shared)
        return encodedPicture(std::get<Image>(item), pictureFormat);
    Result<std::shared_ptr<const plist::Data>> read = shared->bytes();
    if (!read)
        return makeError("the file cannot be read: " + read.error().message, EINVAL);
    std::shared_ptr<const plist::Data> bytes = std::move(*read);
    // Bytes handed on as they are must decode as what they say they are: a picture at the smallest size its format
    // offers, a DNG with every picture within its file and its samples read (not developed).
    if (std::optional<ImageFormat> format = imageFormatOfData(*bytes)) {
        if (Result<void> whole = photodecoder::checkDecodes(*bytes); !whole)
            return makeError("the picture cannot be read: " + whole.error().message, EINVAL);
        return pictureFile(*bytes, *format);
    }
    if (cameraraw::tiffKindOfData(*bytes) != cameraraw::TiffKind::Dng)
        return makeError("the item is not a picture", EINVAL);
    if (raw == RawItems::AsDng) {
        if (Result<void> whole = photodecoder::checkDecodes(*bytes); !whole)
            return makeError("the RAW photo does not develop: " + whole.error().message, EINVAL);
        return EncodedItem{*bytes, "dng", "com.adobe.raw-image", "image/x-adobe-dng"};
    }
    const plist::Dict shot = shotMetadataOf(*bytes);
    Result<Image> developed = developedWhole(*shared, std::move(bytes));
    if (!developed)
        return makeError("the RAW photo does not develop: " + developed.error().message, EINVAL);
    return encodedPicture(*developed, pictureFormat, shot);
}

// Bytes that are no picture, or a RAW photo that does not develop: the same again would fail the same way.
bool isUnreadable(const Error& error) { return error.code == EINVAL; }

// The temporary name a file of Save to Files has while it is written (".Photo 3.jpeg.tmp-Ab12Cd"): the folder is a
// person's, and only the names the save gives its files are the application's.
bool isSaveCutShort(const std::string& name) { return name.starts_with(".Photo ") && files::isTemporaryName(name); }

bool anyItems(const std::vector<ActivityItem>& items) { return !items.empty(); }

class MailActivity : public Activity, public MailComposerDelegate, public std::enable_shared_from_this<MailActivity> {
public:
    std::string activityType() const override { return activitytype::mail; }
    std::string activityTitle() const override { return "Mail"; }
    ActivityCategory category() const override { return ActivityCategory::Share; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) override
    {
        return anyItems(items) && MailComposer::canSendMail();
    }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { m_items = items; }
    std::shared_ptr<ui::ViewController> activityViewController() override
    {
        auto composer = std::make_shared<MailComposeViewController>();
        composer->composer().setMailComposeDelegate(weak_from_this());
        m_attached = {m_items.size()};
        for (size_t i = 0; i < m_items.size(); ++i) {
            Result<EncodedItem> item = encoded(m_items[i], ImageFormat::Jpeg, RawItems::Developed);
            if (!item) {
                zlog::warning("mail: item ", i + 1, " left out: ", item.error().message);
                if (isUnreadable(item.error()))
                    ++m_attached.unreadable;
                continue;
            }
            composer->composer().addAttachmentData(std::move(item->data), item->mimeType,
                                                   "Photo " + std::to_string(i + 1) + "." + item->extension);
            ++m_attached.done;
        }
        return composer;
    }
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult result, const std::optional<Error>&) override
    {
        activityDidFinish(result == MailComposeResult::Sent || result == MailComposeResult::Saved, m_attached);
    }

private:
    std::vector<ActivityItem> m_items;
    ActivityItemsDone m_attached;
};

class CopyActivity : public Activity {
public:
    std::string activityType() const override { return activitytype::copyToPasteboard; }
    std::string activityTitle() const override { return "Copy"; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) override { return anyItems(items); }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { m_items = items; }
    void performActivity() override
    {
        std::vector<Pasteboard::Item> copied;
        for (const ActivityItem& each : m_items) {
            Result<EncodedItem> item = encoded(each, ImageFormat::Png, RawItems::AsDng);
            if (!item) {
                zlog::warning("copy: an item left out: ", item.error().message);
                continue;
            }
            copied.push_back({item->typeIdentifier, std::move(item->data)});
        }
        const bool any = !copied.empty();
        if (any)
            Pasteboard::general().setItems(std::move(copied));
        activityDidFinish(any);
    }

private:
    std::vector<ActivityItem> m_items;
};

// Each item Files lacks gets a new file "Photo <n>.<ext>", never replacing one that is there; an item whose bytes
// a file of the folder holds already (saved by an earlier try) is left alone, each such file standing for one item
// (ten equal pictures are ten files), so that saving again after a failure writes only the rest. The first write that
// fails stops the run; an item that cannot be made into a file is left out and the others saved. Either way the
// activity reports that it did not complete, with how many items Files holds.
class SaveToFilesActivity : public Activity {
public:
    std::string activityType() const override { return activitytype::saveToFiles; }
    std::string activityTitle() const override { return "Save to Files"; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) override { return anyItems(items); }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { m_items = items; }
    void performActivity() override
    {
        const std::filesystem::path folder = systemactivities::filesFolder();
        ActivityItemsDone done{m_items.size()};
        // Files is the person's folder, not the application's: a link in its place is refused, never written
        // through nor set aside.
        if (Result<void> made = beneath::makeFolders(folder); !made) {
            zlog::error("save to files: ", made.error().message, " (nothing saved)");
            return activityDidFail(made.error(), done);
        }
        std::multimap<uint64_t, std::filesystem::path> held = regularFilesBySize(folder);
        std::optional<Error> leftOut;
        int number = 1;
        for (const ActivityItem& each : m_items) {
            Result<EncodedItem> item = encoded(each, ImageFormat::Jpeg, RawItems::AsDng);
            if (!item) {
                zlog::warning("save to files: an item left out: ", item.error().message);
                leftOut = makeError("an item cannot be saved as a file: " + item.error().message, EINVAL);
                if (isUnreadable(item.error()))
                    ++done.unreadable;
                continue;
            }
            if (takeEqualFile(held, item->data)) {
                ++done.doneBefore;
                continue;
            }
            std::filesystem::path file;
            do
                file = folder / ("Photo " + std::to_string(number++) + "." + item->extension);
            while (beneath::exists(file));
            Result<void> written = files::writeAtomicallyWithoutReplacing(file, item->data);
            if (!written) {
                zlog::error("save to files: ", written.error().message, " (", done.done + done.doneBefore, " of ",
                            done.items, " items are in Files)");
                return activityDidFail(written.error(), done);
            }
            ++done.done;
        }
        if (leftOut)
            return activityDidFail(*leftOut, done);
        activityDidFinish(true, done);
    }

private:
    static std::multimap<uint64_t, std::filesystem::path> regularFilesBySize(const std::filesystem::path& folder)
    {
        std::multimap<uint64_t, std::filesystem::path> files;
        // Only regular files are compared: a pipe, a device or a link is never opened.
        for (const beneath::Entry& entry : beneath::list(folder).valueOr({})) {
            if (!entry.isRegularFile())
                continue;
            if (Result<struct stat> status = beneath::status(folder / entry.name); status)
                files.emplace(uint64_t(status->st_size), folder / entry.name);
        }
        return files;
    }
    // Takes from `held` a file that holds exactly these bytes; false when there is none.
    static bool takeEqualFile(std::multimap<uint64_t, std::filesystem::path>& held, const plist::Data& bytes)
    {
        const auto [first, last] = held.equal_range(bytes.size());
        for (auto it = first; it != last; ++it) {
            Result<std::vector<uint8_t>> there = files::readFile(it->second, bytes.size());
            if (there && *there == bytes) {
                held.erase(it);
                return true;
            }
        }
        return false;
    }

    std::vector<ActivityItem> m_items;
};

class SaveImageActivity : public Activity, public std::enable_shared_from_this<SaveImageActivity> {
public:
    std::string activityType() const override { return activitytype::saveToCameraRoll; }
    std::string activityTitle() const override { return m_items.size() > 1 ? "Save Images" : "Save Image"; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) override
    {
        m_items = items;
        return anyItems(items);
    }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { m_items = items; }
    void performActivity() override
    {
        std::vector<plist::Data> photos;
        for (const ActivityItem& each : m_items) {
            Result<EncodedItem> item = encoded(each, ImageFormat::Jpeg, RawItems::AsDng);
            if (item)
                photos.push_back(std::move(item->data));
            else
                zlog::warning("save image: an item left out: ", item.error().message);
        }
        std::weak_ptr<SaveImageActivity> weak = weak_from_this();
        photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
            [photos = std::move(photos)] {
                for (const plist::Data& photo : photos)
                    photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(
                        photos::ResourceType::Photo, photo);
            },
            [weak](Result<void> saved) {
                if (!saved)
                    zlog::error("save image: ", saved.error().message);
                dispatch::mainQueue().async([weak, ok = saved.ok()] {
                    if (auto activity = weak.lock())
                        activity->activityDidFinish(ok);
                });
            });
    }

private:
    std::vector<ActivityItem> m_items;
};

}

std::vector<std::shared_ptr<Activity>> systemactivities::all()
{
    return {std::make_shared<MailActivity>(), std::make_shared<CopyActivity>(), std::make_shared<SaveToFilesActivity>(),
            std::make_shared<SaveImageActivity>()};
}

std::filesystem::path systemactivities::filesFolder() { return paths::home() / "Files"; }

void systemactivities::clearInterruptedSaves()
{
    const std::filesystem::path folder = filesFolder();
    for (const std::string& name : interruptedwrites::clearFolder(folder, isSaveCutShort))
        zlog::warning("save to files: removed ", (folder / name).string(), ", left by a save cut short");
}
