/*
 * Tests that the keyed archiver writes records, standard values and shared objects in the
 * platform's keyed-archive property-list layout, and that KeyedUnarchiver reads them back. The
 * helpers build two ZTSubSessionInfo records and the ArchiveClass entry a reader must be given
 * before it will rebuild them. Each test then unarchives the archive bytes, inspects the parsed
 * plist tree, or edits that tree and serializes it again as binary for the strict reader. A reader
 * given an empty class list still reads the standard collections and values, so hand-built object
 * tables can check the cycle and expansion limits.
 */
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace keyedarchivetests {

using Type = ArchiveValue::Type;

namespace {

// Builds a new object on each call, so two calls give equal but distinct records; sharing is only
// checked where one pointer appears twice.
ArchiveValue subSession(int64_t index, int64_t orientation, ArchiveRange range)
{
    auto object = std::make_shared<ArchiveObject>();
    object->className = "ZTSubSessionInfo";
    object->fields = {{"Index", index}, {"Orientation", orientation}, {"Range", range}};
    return object;
}

// The reader refuses any class not listed. Each field must also hold the type listed here, and the
// refusal messages quote these names and types.
const ArchiveClass kSubSessionClass{"ZTSubSessionInfo",
                                    {{"Index", Type::Integer}, {"Orientation", Type::Integer}, {"Range", Type::Range}}};

ArchiveValue twoSubSessions()
{
    // The second range has length 5'000'000'000, which does not fit in 32 bits, so the round trip
    // also covers 64-bit range values.
    return ArchiveValue::Array{subSession(0, 1, {0, 120}), subSession(1, 3, {120, 5'000'000'000})};
}

// The archive as a property list, to look at or to spoil.
plist::Value archiveTree(const ArchiveValue& root) { return *plist::parse(*KeyedArchiver::archivedData(root)); }

// Binary form, so a spoiled tree reaches the unarchiver as bytes, the way a real archive would.
plist::Data bytesOf(const plist::Value& tree) { return *plist::serialize(tree, plist::Format::Binary); }

}

TEST(KeyedArchive, ListOfRecordsRoundTrips)
{
    auto archive = KeyedArchiver::archivedData(twoSubSessions());
    ASSERT_TRUE(archive) << archive.error().message;
    // kSubSessionClass lets the reader rebuild the records; the result is then compared with a
    // freshly built pair, field by field.
    auto back = KeyedUnarchiver({kSubSessionClass}).unarchive(*archive);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, twoSubSessions());
}

TEST(KeyedArchive, StandardValuesRoundTrip)
{
    ArchiveValue values = ArchiveValue::Dict{{"string", "caf\xC3\xA9"},
                                             {"integer", 5'000'000'000LL},
                                             {"real", 2.5},
                                             {"bool", true},
                                             {"data", plist::Data{1, 2, 3}},
                                             {"date", plist::Date{1'700'000'000.5}},
                                             {"range", ArchiveRange{3, 4}},
                                             {"list", ArchiveValue::Array{1, "two", ArchiveValue::Dict{}}},
                                             {"nil", nullptr}};
    // An empty class list is enough here because every value is a standard type: string, integer,
    // real, bool, data, date, range, array, dictionary or nil.
    auto back = KeyedUnarchiver({}).unarchive(*KeyedArchiver::archivedData(values));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, values);
}

TEST(KeyedArchive, HasThePlatformLayout)
{
    plist::Value tree = archiveTree(twoSubSessions());
    EXPECT_EQ(tree["$archiver"], plist::Value("NSKeyedArchiver"));
    EXPECT_EQ(tree["$version"], plist::Value(100000));
    // The root points at entry 1 because entry 0 holds the "$null" placeholder checked just below.
    EXPECT_EQ(plist::uidValue(tree["$top"]["root"]), 1u);
    const plist::Array& objects = *tree["$objects"].arrayPtr();
    EXPECT_EQ(objects[0], plist::Value("$null"));

    const plist::Value& array = objects[1];
    // Objects name their class by a UID into the same table; the class entry lists its chain of
    // classes ending at NSObject.
    const plist::Value& arrayClass = objects[*plist::uidValue(array["$class"])];
    EXPECT_EQ(arrayClass["$classname"], plist::Value("NSArray"));
    EXPECT_EQ(arrayClass["$classes"], plist::Value(plist::Array{"NSArray", "NSObject"}));

    // NS.objects holds UIDs, not the records; element 1 leads to the second record, whose Index is
    // 1.
    const plist::Value& record = objects[*plist::uidValue((*array["NS.objects"].arrayPtr())[1])];
    EXPECT_EQ(record["Index"], plist::Value(1));   // integers are stored in the object itself
    EXPECT_EQ(objects[*plist::uidValue(record["$class"])]["$classes"],
              plist::Value(plist::Array{"ZTSubSessionInfo", "NSObject"}));
    // The range is a separate table entry reached by UID; its location 120 and its 64-bit length
    // sit in that entry beside NS.special.
    const plist::Value& range = objects[*plist::uidValue(record["Range"])];
    EXPECT_EQ(range["NS.special"], plist::Value(4));
    EXPECT_EQ(range["NS.rangeval.location"], plist::Value(120));
    EXPECT_EQ(range["NS.rangeval.length"], plist::Value(5'000'000'000LL));

    // Both records share one class entry.
    const plist::Value& first = objects[*plist::uidValue((*array["NS.objects"].arrayPtr())[0])];
    EXPECT_EQ(first["$class"], record["$class"]);
}

TEST(KeyedArchive, StrictReaderRefuses)
{
    plist::Value good = archiveTree(twoSubSessions());
    plist::Array& objects = *good.dictPtr()->at("$objects").arrayPtr();
    // Both indices are read from the unspoiled tree; each case then edits the same positions in
    // its own copy.
    auto recordIndex = *plist::uidValue((*objects[1]["NS.objects"].arrayPtr())[0]);
    auto classIndex = *plist::uidValue(objects[recordIndex]["$class"]);

    struct Case {
        const char* name;
        std::function<void(plist::Array&)> spoil;
        std::string error;
    };
    // Each case changes one thing and expects only a substring of the error. Pointing Range at uid
    // 1 targets the top array, which contains the record, so following it loops. uid 999 lies
    // beyond the table. Renaming the class entry affects both records, because they share it.
    for (const auto& [name, spoil, error] : std::vector<Case>{
             {"unknown class", [&](plist::Array& o) { o[classIndex].dictPtr()->at("$classname") = "Evil"; },
              "class Evil is not accepted"},
             {"wrong field type", [&](plist::Array& o) { o[recordIndex].dictPtr()->at("Index") = 2.5; },
              "ZTSubSessionInfo.Index is a real, not a integer"},
             {"dangling reference", [&](plist::Array& o) { o[recordIndex].dictPtr()->at("Range") = plist::uid(999); },
              "past the objects table"},
             {"reference cycle", [&](plist::Array& o) { o[recordIndex].dictPtr()->at("Range") = plist::uid(1); },
              "reference cycle"},
             {"no $null", [&](plist::Array& o) { o[0] = "nothing"; }, "$null"}}) {
        // A copy, so every case starts from the unspoiled tree instead of stacking edits.
        plist::Value spoilt = good;
        spoil(*spoilt.dictPtr()->at("$objects").arrayPtr());
        auto result = KeyedUnarchiver({kSubSessionClass}).unarchive(bytesOf(spoilt));
        ASSERT_FALSE(result) << name;
        // The full message is printed on failure so a changed wording is easy to see.
        EXPECT_NE(result.error().message.find(error), std::string::npos) << name << ": " << result.error().message;
    }

    // A reader that names no classes of ours refuses the records themselves.
    EXPECT_FALSE(KeyedUnarchiver({}).unarchive(bytesOf(good)));
    // A dictionary whose $archiver is some other name, and which has no objects table, must be
    // refused before anything else is read.
    EXPECT_FALSE(KeyedUnarchiver({kSubSessionClass}).unarchive(bytesOf(plist::Dict{{"$archiver", "Other"}})));
}

TEST(KeyedArchive, SharedObjectsStaySharedAndSelfContainingOnesAreRefused)
{
    // The same pointer is placed twice in the array, so the archiver writes it once and refers to
    // it twice.
    ArchiveValue record = subSession(0, 1, {0, 1});
    auto back = KeyedUnarchiver({kSubSessionClass})
                    .unarchive(*KeyedArchiver::archivedData(ArchiveValue::Array{record, record}));
    ASSERT_TRUE(back);
    // Raw pointers are compared: the unarchived array holds one object twice, not two equal
    // copies.
    EXPECT_EQ((*back->arrayPtr())[0].objectPtr()->get(), (*back->arrayPtr())[1].objectPtr()->get());

    auto loop = std::make_shared<ArchiveObject>();
    loop->className = "Node";
    // The object refers to itself; archiving must fail instead of recursing.
    loop->fields["next"] = ArchiveValue(loop);
    EXPECT_FALSE(KeyedArchiver::archivedData(ArchiveValue(loop)));
    // The object holds a shared_ptr to itself, so its count would never reach zero; clearing the
    // fields breaks that cycle.
    loop->fields.clear();   // lets the object go
}

TEST(KeyedArchive, SharedArraysCannotExpandFarBeyondTheArchive)
{
    // Entry i is an array that refers twice to entry i + 1; the last one is a long string.
    auto doubling = [](int depth) {
        // Entry 1 is the NSArray class and the arrays start at entry 2. Entry i refers to entry i
        // + 1, and the string lands at index depth + 2.
        plist::Array objects{"$null",
                             plist::Dict{{"$classname", "NSArray"}, {"$classes", plist::Array{"NSArray", "NSObject"}}}};
        for (int i = 0; i < depth; ++i) {
            auto next = plist::uid(uint64_t(objects.size() + 1));
            objects.push_back(plist::Dict{{"$class", plist::uid(1)}, {"NS.objects", plist::Array{next, next}}});
        }
        objects.push_back(std::string(3000, 'x'));
        return plist::Dict{{"$archiver", "NSKeyedArchiver"},
                           {"$version", 100000},
                           {"$objects", objects},
                           {"$top", plist::Dict{{"root", plist::uid(2)}}}};
    };
    // With depth 3, the root (entry 2) holds entry 3 twice, entry 3 holds entry 4 twice, and entry
    // 4 holds the string twice. Element 1 of the root is entry 3, and its element 0 is entry 4, an
    // array of two strings.
    auto few = KeyedUnarchiver({}).unarchive(bytesOf(doubling(3)));
    ASSERT_TRUE(few) << few.error().message;
    EXPECT_EQ((*(*few->arrayPtr())[1].arrayPtr())[0],
              ArchiveValue(ArchiveValue::Array{std::string(3000, 'x'), std::string(3000, 'x')}));

    // The file stays under 5000 bytes, yet a full expansion would build gigabytes; the reader must
    // refuse with an error that mentions expanding instead of building it.
    plist::Data bomb = *plist::serialize(doubling(30), plist::Format::Binary);   // 2^30 copies of 3 KB
    EXPECT_LT(bomb.size(), 5000u);
    auto refused = KeyedUnarchiver({}).unarchive(bomb);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("expand"), std::string::npos) << refused.error().message;
}

}
