/*
 * Serves a share item's bytes in two ways. Held bytes are returned as they are. For a file, the
 * opener is called under the File's mutex and the result is lent through a weak pointer, so copies
 * sharing one File reuse a read that is still alive. The file is read again only after every
 * holder has let it go.
 */
#include "platform/services/SharedBytes.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/LargestPhoto.h"

SharedBytes SharedBytes::ofFile(Opener open, std::filesystem::path name)
{
    SharedBytes bytes;
    bytes.m_file = std::make_shared<File>();
    bytes.m_file->open = std::move(open);
    bytes.m_file->name = std::move(name);
    return bytes;
}

Result<std::shared_ptr<const plist::Data>> SharedBytes::bytes() const
{
    if (m_held)
        return m_held;
    std::lock_guard lock(m_file->mutex);
    // A read some holder still keeps is handed out again instead of reading the file a second
    // time.
    if (std::shared_ptr<const plist::Data> inUse = m_file->lent.lock())
        return inUse;
    Result<files::FileDescriptor> opened = m_file->open();
    if (!opened)
        return opened.error();
    Result<std::vector<uint8_t>> read = files::readOpenFile(opened->get(), largestPhotoBytes, m_file->name);
    if (!read)
        return read.error();
    auto made = std::make_shared<const plist::Data>(std::move(*read));
    m_file->lent = made;
    return made;
}

std::optional<Result<files::FileDescriptor>> SharedBytes::openFile() const
{
    // Bytes built from a plist::Data have no File, so there is nothing to reopen.
    if (!m_file)
        return std::nullopt;
    return m_file->open();
}
