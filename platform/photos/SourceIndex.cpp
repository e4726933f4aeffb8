#include "platform/photos/SourceIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/photos/LibraryIndex.h"

namespace fs = std::filesystem;

namespace photos::sourceindex {

// One key of an asset: its hash (0 for an empty slot) and the asset's first file, "IMG_<number>.<extension>".
struct Slot {
    uint64_t key = 0;
    uint32_t number = 0;
    char extension[4] = {};   // padded with zeros
    uint64_t check = 0;       // of the above and the slot's place (checkOf), never 0: sealed as it is written
};
static_assert(sizeof(Slot) == 24);

namespace {

constexpr char kMagic[8] = {'Z', 'T', 'S', 'O', 'U', 'R', 'C', 'E'};
// 2: each slot has its check, and the header notes the times of last change.
constexpr uint32_t kVersion = 2;
constexpr off_t kSlotsStart = 128;
// 64 slots at least (1.5 KB); at most 2^23 (192 MB), room for three times the keys of the largest index the library
// reads (libraryindex::kLargestFileBytes, some 1.3 million records of two keys each).
constexpr uint32_t kSmallestCapacityLog2 = 6;
constexpr uint32_t kLargestCapacityLog2 = 23;
constexpr uint64_t kMostKeys = (uint64_t(1) << kLargestCapacityLog2) / 4 * 3;
constexpr size_t kSlotsPerRead = 64;

struct Header {
    char magic[8];
    uint32_t version;
    uint32_t capacityLog2;
    uint64_t count;   // slots taken
    uint64_t sum;     // of valueOf over the slots taken: a table holding other keys than the index's is told apart
    Stamp covered;
    uint64_t check;   // of the bytes before it: a header cut short or damaged is told apart
};
static_assert(sizeof(Header) <= size_t(kSlotsStart));

uint64_t mixed(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

uint64_t hashOf(const void* bytes, size_t size, uint64_t hash = 0xcbf29ce484222325u)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<const uint8_t*>(bytes)[i];
        hash *= 0x100000001b3u;
    }
    return hash;
}

uint64_t hashOf(Key::Kind kind, const std::string& text)
{
    const uint8_t kindByte = uint8_t(kind);
    const uint64_t hash = mixed(hashOf(text.data(), text.size(), hashOf(&kindByte, 1)));
    return hash == 0 ? 1 : hash;
}

uint64_t hashOf(const Key& key) { return hashOf(key.kind, key.text); }

// The asset has keys: its first file is named as the library names its files.
bool keyed(const Asset& asset)
{
    return !asset.resources.empty() && libraryindex::isLibraryFileName(asset.resources.front().originalFilename);
}

// Calls `each` with the kind and text of each key of a keyed asset.
template<typename Each>
void eachKeyOf(const Asset& asset, Each each)
{
    each(Key::Kind::Identifier, asset.localIdentifier);
    if (asset.source.empty())
        each(Key::Kind::IdentifierWithoutSource, asset.localIdentifier);
    else
        each(Key::Kind::Source, asset.source);
}

uint64_t valueOf(const Slot& slot)
{
    uint32_t extension = 0;
    std::memcpy(&extension, slot.extension, sizeof extension);
    return mixed(slot.key ^ mixed((uint64_t(slot.number) << 32) | extension));
}

uint64_t checkOf(const Header& header) { return hashOf(&header, offsetof(Header, check)); }

// Never 0, so that zeros (a block a disk fault emptied, a file extended with holes) are never a slot, not even an
// empty one; with the place, so that a slot copied to another place is none either.
uint64_t checkOf(const Slot& slot, size_t place)
{
    uint32_t extension = 0;
    std::memcpy(&extension, slot.extension, sizeof extension);
    const uint64_t check = mixed(mixed(slot.key ^ mixed(uint64_t(place) + 0x9e3779b97f4a7c15u))
                                 ^ ((uint64_t(slot.number) << 32) | extension));
    return check == 0 ? 1 : check;
}

Slot sealed(Slot slot, size_t place)
{
    slot.check = checkOf(slot, place);
    return slot;
}

// The slot read at `place` is one the library wrote there: taken or empty, it is whole.
bool whole(const Slot& slot, size_t place) { return slot.check == checkOf(slot, place); }

// Calls `each` with the slot of each key of a keyed asset, which names its first file.
template<typename Each>
void eachSlotOf(const Asset& asset, Each each)
{
    const std::string& name = asset.resources.front().originalFilename;
    Slot slot;
    slot.number = uint32_t(*libraryindex::numberOfFileName(name));
    const size_t dot = name.find('.');
    std::memcpy(slot.extension, name.data() + dot + 1, name.size() - dot - 1);   // at most 4: isLibraryFileName
    eachKeyOf(asset, [&](Key::Kind kind, const std::string& text) {
        slot.key = hashOf(kind, text);
        each(slot);
    });
}

// The name of the file a slot gives; none for a slot that names no file the library names (damage).
std::optional<std::string> nameOf(const Slot& slot)
{
    const std::string extension(slot.extension, strnlen(slot.extension, sizeof slot.extension));
    if (slot.number > uint32_t(libraryindex::kLargestFileNumber))
        return std::nullopt;
    std::string name = libraryindex::fileName(int(slot.number), extension);
    if (!libraryindex::isLibraryFileName(name))
        return std::nullopt;
    return name;
}

int64_t nanosecondsOf(const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

Stamp stampOfFiles(const fs::path& folder)
{
    Stamp stamp;
    if (Result<struct stat> index = beneath::status(folder / libraryindex::kFileName)) {
        stamp.indexInode = index->st_ino;
        stamp.indexSize = uint64_t(index->st_size);
        stamp.indexModified = nanosecondsOf(index->st_mtim);
        stamp.indexChanged = nanosecondsOf(index->st_ctim);
    }
    if (Result<struct stat> additions = beneath::status(folder / libraryindex::kAdditionsFileName)) {
        stamp.additionsInode = additions->st_ino;
        stamp.additionsSize = uint64_t(additions->st_size);
        stamp.additionsChanged = nanosecondsOf(additions->st_ctim);
    }
    // The library's folder itself, as the user gave it (as markFolderSeen looks at it).
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        stamp.folderChanged = nanosecondsOf(status.st_ctim);
    return stamp;
}

// `covered`, a table's, covers `now` as `covering` asks.
bool coveredAs(Stamp covered, const Stamp& now, Covering covering)
{
    if (covering == Covering::Records)
        covered.folderChanged = now.folderChanged;
    return covered == now;
}

// More than three quarters full, a table is grown: its probes stay short, and it always has empty slots.
bool pastThreeQuarters(uint64_t count, size_t capacity) { return count * 4 > uint64_t(capacity) * 3; }

}

// A table made in memory, its slots placed as the table places them: at the hash's place, or the next empty one after
// it. It is kept as the bytes it is written as, so that a large library's table (some 12 MB at 100,000 photos) is in
// memory once.
class Slots {
public:
    explicit Slots(uint32_t capacityLog2)
        : m_bytes(size_t(kSlotsStart) + (size_t(1) << capacityLog2) * sizeof(Slot), 0), m_log2(capacityLog2)
    {
    }

    // The capacity for `count` keys and room for as many again.
    static uint32_t capacityLog2For(uint64_t count)
    {
        uint32_t log2 = kSmallestCapacityLog2;
        while (log2 < kLargestCapacityLog2 && (uint64_t(1) << log2) < 2 * count)
            ++log2;
        return log2;
    }

    void insert(const Slot& slot)
    {
        const size_t mask = (size_t(1) << m_log2) - 1;
        size_t at = slot.key & mask;
        while (slotAt(at).key != 0)
            at = (at + 1) & mask;
        std::memcpy(placeOf(at), &slot, sizeof slot);
        ++m_count;
        m_sum += valueOf(slot);
    }
    uint64_t count() const { return m_count; }
    uint64_t sum() const { return m_sum; }
    uint32_t capacityLog2() const { return m_log2; }

    // The same slots in a table of 2^`capacityLog2` places.
    Slots movedTo(uint32_t capacityLog2) const
    {
        Slots moved(capacityLog2);
        for (size_t at = 0; at < (size_t(1) << m_log2); ++at)
            if (const Slot slot = slotAt(at); slot.key != 0)
                moved.insert(slot);
        return moved;
    }

    // The whole table, covering `covered`, each slot sealed at its place: done once, when it is written.
    std::span<const uint8_t> bytes(const Stamp& covered)
    {
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.version = kVersion;
        header.capacityLog2 = m_log2;
        header.count = m_count;
        header.sum = m_sum;
        header.covered = covered;
        header.check = checkOf(header);
        std::memcpy(m_bytes.data(), &header, sizeof header);
        for (size_t at = 0; at < (size_t(1) << m_log2); ++at) {
            const Slot slot = sealed(slotAt(at), at);
            std::memcpy(placeOf(at), &slot, sizeof slot);
        }
        return m_bytes;
    }

private:
    uint8_t* placeOf(size_t at) { return m_bytes.data() + kSlotsStart + at * sizeof(Slot); }
    Slot slotAt(size_t at) const
    {
        Slot slot;
        std::memcpy(&slot, m_bytes.data() + kSlotsStart + at * sizeof(Slot), sizeof slot);
        return slot;
    }

    std::vector<uint8_t> m_bytes;
    uint32_t m_log2;
    uint64_t m_count = 0;
    uint64_t m_sum = 0;
};

namespace {

// A table whose header is whole and this library's.
struct Table {
    files::FileDescriptor fd;
    Header header{};
    size_t capacity() const { return size_t(1) << header.capacityLog2; }
};

// The code of a table that is none of this library's (another file, or anything but a regular file, in its place).
constexpr int kNotATable = EBADMSG;

// Opens the table (`access` O_RDONLY or O_RDWR), never through a link nor waiting on a pipe in its place. ENOENT: none;
// kNotATable: what is there is none of the library's; another code: a header cut short or damaged, or a size that is
// not its capacity's.
Result<Table> openTable(const fs::path& folder, int access)
{
    const fs::path path = folder / kFileName;
    Result<files::FileDescriptor> opened = beneath::open(path, access | O_NOFOLLOW | O_NONBLOCK);
    if (!opened)
        return opened.error().code == ELOOP || opened.error().code == EISDIR || opened.error().code == ENXIO
            ? makeError(path.string() + " is no regular file", kNotATable)
            : opened.error();
    Table table{std::move(*opened)};
    struct stat status {};
    if (::fstat(table.fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return makeError(path.string() + " is no regular file", kNotATable);
    // Nothing is written to a file elsewhere that shares it (a snapshot linked it): it is made again in its place.
    if (access != O_RDONLY && status.st_nlink > 1)
        return makeError(path.string() + " has a second name (a hard link)", EMLINK);
    // Shorter than a header, it is one cut short (or emptied): damaged, not another file.
    if (uint64_t(status.st_size) < uint64_t(kSlotsStart)
        || ::pread(table.fd.get(), &table.header, sizeof table.header, 0) != ssize_t(sizeof table.header))
        return makeError(path.string() + " is cut short", EIO);
    if (std::memcmp(table.header.magic, kMagic, sizeof kMagic) != 0)
        return makeError(path.string() + " is no index of sources of this library", kNotATable);
    if (table.header.version != kVersion)
        return makeError(path.string() + " is of an earlier form", EIO);
    if (table.header.check != checkOf(table.header) || table.header.capacityLog2 < kSmallestCapacityLog2
        || table.header.capacityLog2 > kLargestCapacityLog2
        || uint64_t(status.st_size) != uint64_t(kSlotsStart) + table.capacity() * sizeof(Slot)
        || table.header.count > table.capacity())
        return makeError(path.string() + " is damaged", EIO);
    return table;
}

// Reads `count` slots from `at` (within the capacity).
bool readSlots(const Table& table, size_t at, Slot* slots, size_t count)
{
    const ssize_t size = ssize_t(count * sizeof(Slot));
    return ::pread(table.fd.get(), slots, size_t(size), kSlotsStart + off_t(at * sizeof(Slot))) == size;
}

// Every slot, read whole: none when one is damaged, or they are not as many as the header counts, with its sum.
std::optional<std::vector<Slot>> wholeSlots(const Table& table)
{
    std::vector<Slot> slots(table.capacity());
    if (!readSlots(table, 0, slots.data(), slots.size()))
        return std::nullopt;
    uint64_t count = 0, sum = 0;
    for (size_t at = 0; at < slots.size(); ++at) {
        if (!whole(slots[at], at))
            return std::nullopt;
        if (slots[at].key != 0) {
            ++count;
            sum += valueOf(slots[at]);
        }
    }
    if (count != table.header.count || sum != table.header.sum)
        return std::nullopt;
    return slots;
}

// Calls `each` with each slot taken from the hash's place of `key` on, up to the first empty one, whose place it
// answers; none when the table cannot be read, a slot on the way is damaged, or there is no empty slot (damage: the
// table keeps a quarter free).
template<typename Each>
std::optional<size_t> probe(const Table& table, uint64_t key, Each each)
{
    // No more slots are taken in a row than the table holds: a table that says otherwise is damaged.
    const size_t capacity = table.capacity(), most = std::min<size_t>(capacity, size_t(table.header.count) + 1);
    Slot slots[kSlotsPerRead];
    size_t at = key & (capacity - 1);
    for (size_t seen = 0; seen < most;) {
        const size_t count = std::min(kSlotsPerRead, capacity - at);
        if (!readSlots(table, at, slots, count))
            return std::nullopt;
        for (size_t i = 0; i < count; ++i) {
            if (!whole(slots[i], at + i))
                return std::nullopt;
            if (slots[i].key == 0)
                return at + i;
            each(slots[i]);
        }
        seen += count;
        at = (at + count) & (capacity - 1);
    }
    return std::nullopt;
}

// Writes the table made of `slots` in place of whatever is there, setting aside what is none of the library's;
// `why`, when it was made again, is told.
void writeTable(const fs::path& folder, Slots& slots, const std::string& why)
{
    const fs::path path = folder / kFileName;
    if (Result<Table> existing = openTable(folder, O_RDONLY); !existing && existing.error().code == kNotATable) {
        Result<fs::path> aside = files::setAside(path);
        if (!aside) {
            zlog::error("photo library: cannot set aside ", path.string(), ": ", aside.error().message);
            return;
        }
        zlog::warning("photo library: ", existing.error().message, "; kept as ", aside->string());
    }
    const Stamp before = stampOfFiles(folder);
    if (Result<void> written = files::writeAtomically(path, slots.bytes(before)); !written) {
        zlog::warning("photo library: cannot write its index of sources (", written.error().message,
                      "); it is made again when the library is next read whole");
        return;
    }
    // Put in place, it changed the folder.
    carryOver(folder, before);
    if (!why.empty())
        zlog::warning("photo library: its index of sources is made again from its records (", slots.count(),
                      " keys): ", why);
}

// Notes in the header that the table covers the index and additions as they are now, with `count` and `sum`.
bool writeHeader(Table& table, const fs::path& folder, uint64_t count, uint64_t sum)
{
    table.header.count = count;
    table.header.sum = sum;
    table.header.covered = stampOfFiles(folder);
    table.header.check = checkOf(table.header);
    return ::pwrite(table.fd.get(), &table.header, sizeof table.header, 0) == ssize_t(sizeof table.header);
}

}

std::vector<Key> keysOf(const Asset& asset)
{
    std::vector<Key> keys;
    if (keyed(asset))
        eachKeyOf(asset, [&](Key::Kind kind, const std::string& text) { keys.push_back({kind, text}); });
    return keys;
}

bool answers(const Key& key, const Asset& asset)
{
    switch (key.kind) {
    case Key::Kind::Source: return !asset.source.empty() && asset.source == key.text;
    case Key::Kind::Identifier: return asset.localIdentifier == key.text;
    case Key::Kind::IdentifierWithoutSource: return asset.source.empty() && asset.localIdentifier == key.text;
    }
    return false;
}

Stamp stampOf(const fs::path& folder) { return stampOfFiles(folder); }

bool covers(const fs::path& folder)
{
    Result<Table> table = openTable(folder, O_RDONLY);
    return table && table->header.covered == stampOfFiles(folder);
}

std::optional<std::vector<std::string>> filesFor(const fs::path& folder, const Key& key, Covering covering)
{
    Result<Table> table = openTable(folder, O_RDONLY);
    if (!table || !coveredAs(table->header.covered, stampOfFiles(folder), covering))
        return std::nullopt;
    const uint64_t hash = hashOf(key);
    std::vector<std::string> names;
    const bool read = probe(*table, hash, [&](const Slot& slot) {
                          if (slot.key == hash)
                              if (std::optional<std::string> name = nameOf(slot))
                                  names.push_back(std::move(*name));
                      }).has_value();
    if (!read)
        return std::nullopt;
    return names;
}

void add(const fs::path& folder, const std::vector<Asset>& added)
{
    std::vector<Slot> slots;
    for (const Asset& asset : added)
        if (keyed(asset))
            eachSlotOf(asset, [&](const Slot& slot) { slots.push_back(slot); });
    Result<Table> table = openTable(folder, O_RDWR);
    if (!table) {
        zlog::warning("photo library: its index of sources cannot take a change (", table.error().message,
                      "); it is made again when the library is next read whole");
        return;
    }
    // Past three quarters full, it is written again at twice the room, its slots read once (their count is bounded
    // by its size): a change costs a few slots on average whatever the library holds.
    const uint64_t count = table->header.count + slots.size();
    if (count > kMostKeys) {
        zlog::warning("photo library: its index of sources has no room for more keys; the library is read whole");
        return;
    }
    if (pastThreeQuarters(count, table->capacity())) {
        Slots grown(Slots::capacityLog2For(count));
        const std::optional<std::vector<Slot>> held = wholeSlots(*table);
        if (!held) {
            zlog::warning(
                "photo library: its index of sources cannot be read whole to grow, or is damaged; it is made ",
                "again when the library is next read whole");
            return;
        }
        for (const Slot& slot : *held)
            if (slot.key != 0)
                grown.insert(slot);
        for (const Slot& slot : slots)
            grown.insert(slot);
        writeTable(folder, grown, {});
        return;
    }
    uint64_t sum = table->header.sum;
    for (const Slot& slot : slots) {
        const std::optional<size_t> free = probe(*table, slot.key, [](const Slot&) {});
        const Slot placed = free ? sealed(slot, *free) : slot;
        if (!free
            || ::pwrite(table->fd.get(), &placed, sizeof placed, kSlotsStart + off_t(*free * sizeof(Slot)))
                != ssize_t(sizeof placed)) {
            zlog::warning("photo library: cannot write to its index of sources; it is made again later");
            return;
        }
        ++table->header.count;   // the slots in a row the next probe may pass
        sum += valueOf(slot);
    }
    // The slots are on the disk before the header says they are there.
    if (::fdatasync(table->fd.get()) != 0 || !writeHeader(*table, folder, count, sum))
        zlog::warning("photo library: cannot note a change in its index of sources; it is made again later");
}

RecordedKeys::RecordedKeys(size_t expectedAssets)
    : m_slots(std::make_unique<Slots>(Slots::capacityLog2For(2 * uint64_t(expectedAssets))))
{
}

RecordedKeys::~RecordedKeys() = default;

void RecordedKeys::add(const Asset& asset)
{
    if (!keyed(asset))
        return;
    eachSlotOf(asset, [&](const Slot& slot) {
        // Past the most keys a table takes none is made (cover): they are only counted.
        if (++m_keys > kMostKeys)
            return;
        if (const uint32_t log2 = Slots::capacityLog2For(m_keys); log2 > m_slots->capacityLog2())
            m_slots = std::make_unique<Slots>(m_slots->movedTo(log2));
        m_slots->insert(slot);
    });
}

void cover(const fs::path& folder, RecordedKeys& recorded)
{
    Result<Table> table = openTable(folder, O_RDWR);
    const uint64_t keys = recorded.m_keys;
    if (keys > kMostKeys) {
        zlog::warning("photo library: its index of sources has no room for ", keys, " keys; the library is read whole");
        return;
    }
    Slots& slots = *recorded.m_slots;
    // The same keys, every slot whole, room for more: the table stands, and notes what it covers now. Read whole, it
    // costs less than the index just read.
    const bool same = table && table->header.count == slots.count() && table->header.sum == slots.sum();
    const bool roomy = table && !pastThreeQuarters(table->header.count, table->capacity());
    const bool intact = same && roomy && wholeSlots(*table);
    if (intact && writeHeader(*table, folder, slots.count(), slots.sum()))
        return;
    const std::string why = !table ? (table.error().code != ENOENT ? table.error().message
                                          : keys == 0              ? ""
                                                                   : "there was none")
        : !same                    ? "it held other assets than the index records"
        : !roomy                   ? "it was more than three quarters full"
        : !intact                  ? "a slot of it is damaged"
                                   : "its header cannot be written";
    writeTable(folder, slots, why);
}

void carryOver(const fs::path& folder, const Stamp& before)
{
    Result<Table> table = openTable(folder, O_RDWR);
    if (table && table->header.covered == before)
        (void)writeHeader(*table, folder, table->header.count, table->header.sum);
}

}
