#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

class PhotoGroup;
struct PhotoStoreSettings;

// One stored photo: a numbered folder inside its group's folder. It keeps only the numbers; every file is read
// from disk when asked for.
class PhotoItem {
public:
    PhotoItem() = default;

    int iden() const { return m_iden; }
    void setIden(int iden) { m_iden = iden; }
    // The group it belongs to, which it does not own: none once the store has dropped the group.
    std::shared_ptr<PhotoGroup> group() const { return m_group.lock(); }
    // Also keeps the group's number and its store, so the record finds its files after the store dropped the
    // group (a reload).
    void setGroup(const std::shared_ptr<PhotoGroup>& group);

    // "<photos>/%04i/%04i/<fileName>" from the group's and the photo's numbers, whether or not the file exists;
    // empty for a record never put in a group.
    std::filesystem::path photoPathWithType(const std::string& fileName) const;
    std::filesystem::path photoFullPath() const;
    std::filesystem::path rawPhotoPath() const;
    std::filesystem::path livePhotoPath() const;
    std::filesystem::path portraitPhotoPath() const;

    // The live photo's movie when it may go on (to the photo library): a movie the camera could have written, as
    // av::checkLivePhotoMovie tells without reading it whole. A movie that fails (empty, damaged, cut short, of
    // another kind or far larger) is named in a line with why and left out, the photo going on alone; none too when
    // the photo has no movie.
    std::optional<std::filesystem::path> livePhotoMovieToHandOn() const;

    // "m.dt" as a dictionary; none when it is missing or unreadable.
    std::optional<plist::Dict> photoMetadata() const;

    // The named file of the photo's folder, as an image or as its bytes (the platform's returnData flag). When
    // the file cannot be read: with `createMissing` the screen and thumbnail copies are made and the answer is
    // the screen copy for "s.im", the thumbnail for any other name; without it the answer is the full photo.
    // Null or none when nothing can be read.
    Image getImageWithType(const std::string& type, bool createMissing = false) const;
    std::optional<plist::Data> getDataWithType(const std::string& type, bool createMissing = false) const;

    // "p.im" as the picture a person sees (photodecoder: a RAW photo's DNG developed), or its bytes unchanged;
    // nothing is created. photoFull logs why a photo cannot be read and answers null; readPhotoFull tells why, and
    // with a `minimumLongSide` may decode a smaller picture that still reaches it (a movie's frame).
    Image photoFull() const;
    // `kept`: how long its decoded pixels (a RAW photo's developed ones) are kept (Image::PixelsKept).
    Result<Image> readPhotoFull(int minimumLongSide = 0, Image::PixelsKept kept = Image::PixelsKept::Always) const;
    std::optional<plist::Data> photoFullData() const;
    // The size the full photo shows at, from its header or directories alone.
    Result<Size> photoFullShownSize() const;
    // The thumbnail ("t.im", longer side at most the thumbnail limit) and the screen image ("s.im").
    Image photoThumbCreateMissing(bool createMissing) const;
    Image photoScreenCreateMissing(bool createMissing) const;

private:
    struct Copy;
    // "p.im", opened as a regular file beneath the store (a pipe in its place is refused, never waited on).
    Result<files::FileDescriptor> openPhotoFull() const;
    std::optional<Copy> readOrCreate(const std::string& type, bool wantData, bool createMissing) const;
    std::optional<Copy> makeCopies(bool withThumb) const;
    static std::optional<Copy> checkedCopy(plist::Data bytes, const std::filesystem::path& path, int limit,
                                           bool wantData);
    static std::optional<Copy> sourceCopy(plist::Data bytes, const std::filesystem::path& photoPath);
    static std::optional<Copy> rawPreviewCopy(const std::filesystem::path& photoPath);
    static std::optional<Copy> previewCopy(const Image& preview, const std::filesystem::path& photoPath);
    static std::optional<Copy> scaledCopy(const Copy& source, int maxLongSide);

    int m_iden = -1;
    std::weak_ptr<PhotoGroup> m_group;
    int m_groupIden = -1;
    std::shared_ptr<const PhotoStoreSettings> m_store;
};
