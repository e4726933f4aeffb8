#pragma once
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A file's bytes as a share item carries them: one copy, shared by every holder of the item (the sheet, its
// presenter, each activity), so that a RAW photo's 100 MB are not copied for each. A file's bytes are read only once
// an activity asks for them and go once no holder of them is left, to be read again when asked after that: a
// selection's files are never all held while a sheet is up, nor kept after the activity that sent them.
class SharedBytes {
public:
    using Opener = std::function<Result<files::FileDescriptor>()>;

    SharedBytes(plist::Data bytes) : m_held(std::make_shared<const plist::Data>(std::move(bytes))) {}
    // The bytes of the file `open` opens (at most the largest photo a camera writes); `name` is for messages.
    static SharedBytes ofFile(Opener open, std::filesystem::path name);

    // The bytes, the file read now when none holds them; the error of the read when it fails.
    Result<std::shared_ptr<const plist::Data>> bytes() const;
    // The file opened anew, for a receiver that reads only what it needs of it (a RAW photo developed from its file,
    // its 100 MB never held whole beside the picture); none for bytes that are no file's.
    std::optional<Result<files::FileDescriptor>> openFile() const;
    // The file's name, for messages; empty for bytes that are no file's.
    std::filesystem::path name() const { return m_file ? m_file->name : std::filesystem::path(); }

private:
    struct File {
        Opener open;
        std::filesystem::path name;
        std::mutex mutex;   // guards `lent`: the first asker reads, the others wait for it
        std::weak_ptr<const plist::Data> lent;
    };
    SharedBytes() = default;

    std::shared_ptr<const plist::Data> m_held;
    std::shared_ptr<File> m_file;
};
