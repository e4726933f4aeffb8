/*
 * Tests the property-list reader and writer in XML and binary forms: every value type round-trips,
 * XML keeps only whole seconds, dates and UIDs have a set binary layout, input from other writers
 * is read, values a form cannot hold are refused, and malformed or hostile input fails. Hand-built
 * binary files with two-byte offsets and references cover cycles, dangling references, deep
 * nesting and sharing that would expand far beyond the file. binary::parseElementsOf, which hands
 * a top-level dictionary's array one element at a time, is checked against parse on every
 * truncation and single-byte change. Finally, writeFile and readFile must write whole files and
 * refuse ones the reader would reject.
 */
#include "platform/foundation/PlistBinary.h"
#include "platform/foundation/PropertyList.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace propertylisttests {

using namespace plist;

namespace {

// The values sit at edges: 64-bit extremes, a non-ASCII key, empty string and data, markup
// characters, dates on both sides of the binary reference instant, and nested containers.
Value everyType()
{
    return Dict{
        {"bool", true},
        {"false", false},
        {"small", 7},
        {"negative", -42},
        {"beyond32", 5'000'000'000LL},
        {"min64", INT64_MIN},
        {"max64", INT64_MAX},
        {"real", 0.1},
        {"huge", 1e300},
        {"string", "plain"},
        {"nonAscii", "h\xC3\xA9llo \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 <&> \"q\" \r\n\t"},
        {"empty", ""},
        {"data", Data{0, 1, 2, 254, 255}},
        {"emptyData", Data{}},
        {"date", Date{1'709'647'629}},      // 2024-03-05T14:07:29Z
        {"dateBefore2001", Date{86'400}},   // 1970-01-02
        {"dateAfter2069", Date{4'102'444'800}},
        {"array", Array{1, "two", Array{}, Dict{}}},
        {"\xC3\xBC-key", Dict{{"nested", Array{Dict{{"deep", 3.5}}}}}},
    };
}

std::span<const uint8_t> bytesOf(const std::string& s)
{
    // A view of the string's bytes, with no copy; it is valid only while s is alive.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}

TEST(PropertyList, EveryTypeRoundTripsInBothForms)
{
    // Both forms must give back a value equal to a freshly built original.
    for (Format format : {Format::Xml, Format::Binary}) {
        auto bytes = serialize(everyType(), format);
        ASSERT_TRUE(bytes) << bytes.error().message;
        auto back = parse(*bytes);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, everyType()) << (format == Format::Xml ? "XML" : "binary");
    }
}

TEST(PropertyList, BinaryKeepsFractionalSecondsOfDatesAndXmlWholeSeconds)
{
    // -0.5 and 978'307'199.5 lie just before whole seconds that are epochs for the two forms;
    // binary keeps the halves exactly.
    Value dates = Array{Date{1'700'000'000.25}, Date{-0.5}, Date{978'307'199.5}};
    auto binary = parse(*serialize(dates, Format::Binary));
    ASSERT_TRUE(binary);
    EXPECT_EQ(*binary, dates);

    auto xml = parse(*serialize(dates, Format::Xml));
    ASSERT_TRUE(xml);
    // XML rounds toward negative infinity: -0.5 becomes -1 rather than 0, and 978'307'199.5
    // becomes 978'307'199.
    EXPECT_EQ(*xml, (Array{Date{1'700'000'000}, Date{-1}, Date{978'307'199}}));
}

TEST(PropertyList, XmlHasThePlatformLayout)
{
    auto bytes = serialize(Dict{{"when", Date{978'307'200}}, {"n", 3}}, Format::Xml);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    // Compared as text, so the DOCTYPE, the tab indentation and the key-then-value layout must
    // match byte for byte.
    EXPECT_NE(text.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), std::string::npos);
    EXPECT_NE(text.find("<key>when</key>\n\t<date>2001-01-01T00:00:00Z</date>"), std::string::npos);
    EXPECT_NE(text.find("<integer>3</integer>"), std::string::npos);
}

TEST(PropertyList, BinaryDatesCountFrom2001)
{
    // A date 5.25 seconds after 978'307'200 must be stored as just 5.25, which is the instant the
    // XML test prints as its first second.
    auto bytes = serialize(Array{Date{978'307'200 + 5.25}}, Format::Binary);
    ASSERT_TRUE(bytes);
    // bplist00, array of one, then the date marker and 5.25 as a big-endian double.
    const uint8_t expected[] = {0x33, 0x40, 0x15, 0, 0, 0, 0, 0, 0};
    // The 10 bytes skipped are the 8-byte header, the array marker and its one-byte reference.
    ASSERT_GE(bytes->size(), 10u + sizeof expected);
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes->begin() + 10));
}

TEST(PropertyList, ReadsWhatOtherWritersProduce)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                      "<!-- a comment --><key>a</key><integer> 0x10 </integer>"
                      "<key>b</key><real>+infinity</real><key>c</key><data>AAEC\n/w==</data>"
                      "<key>d</key><string><![CDATA[<x>]]> &#233;</string><key>e</key><true/></dict></plist>";
    // Reading is lenient: comments, spaces and hex in integers, a signed infinity, base64 broken
    // across lines, CDATA and numeric character references are all accepted.
    auto value = parse(bytesOf(xml));
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ((*value)["a"], Value(16));
    EXPECT_TRUE(std::isinf((*value)["b"].numberOr(0)));
    EXPECT_EQ((*value)["c"], Value(Data{0, 1, 2, 255}));
    EXPECT_EQ((*value)["d"], Value("<x> \xC3\xA9"));
    EXPECT_EQ((*value)["e"], Value(true));
}

TEST(PropertyList, UidsBecomeCfUidDictionariesAndBack)
{
    Value withUid = Array{uid(3), uid(300)};
    auto bytes = serialize(withUid, Format::Binary);
    ASSERT_TRUE(bytes);
    // Byte 8 is the first after the header. A UID of 300 still reads back as 300, so UIDs wider
    // than one byte survive too.
    EXPECT_EQ((*bytes)[8], 0xA2);    // an array of two
    EXPECT_EQ((*bytes)[11], 0x80);   // one-byte UID
    auto back = parse(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, withUid);
    EXPECT_EQ(uidValue((*back->arrayPtr())[1]), 300u);
}

TEST(PropertyList, RefusesWhatAFileCannotHold)
{
    struct Case {
        const char* name;
        Value value;
        bool xmlFails;
        bool binaryFails;
    };
    // null and invalid UTF-8 fail in both forms; control characters, non-characters and a
    // far-future date fail only in XML.
    for (const auto& [name, value, xmlFails, binaryFails] :
         std::initializer_list<Case>{{"null", Dict{{"x", nullptr}}, true, true},
                                     {"invalid UTF-8", Array{"\xC3("}, true, true},
                                     {"control character", Array{std::string("a\x01")}, true, false},
                                     {"U+FFFE", Array{"a\xEF\xBF\xBE"}, true, false},
                                     {"U+FFFF as a key", Dict{{"\xEF\xBF\xBF", 1}}, true, false},
                                     {"year 20000", Array{Date{5e11}}, true, false}}) {
        EXPECT_EQ(!serialize(value, Format::Xml), xmlFails) << name;
        EXPECT_EQ(!serialize(value, Format::Binary), binaryFails) << name;
    }
}

TEST(PropertyList, MalformedInputIsAnError)
{
    // The 100'000 spaces push the nesting deep into the input, and 20'000 unclosed arrays must end
    // in an error rather than exhausting the stack.
    std::string deepXml = "<plist>" + std::string(100'000, ' ');
    for (int i = 0; i < 20'000; ++i)
        deepXml += "<array>";
    // The cases cover a key without a value, trailing junk and overflow in integers, an invalid
    // calendar day, year zero, bad base64, markup inside a string, a DTD entity, unclosed tags and
    // a bare binary header.
    for (const std::string& text :
         {std::string(""), std::string("<plist><dict><key>a</key></dict></plist>"),
          std::string("<plist><integer>12x</integer></plist>"),
          std::string("<plist><integer>99999999999999999999</integer></plist>"),
          std::string("<plist><date>2024-02-30T00:00:00Z</date></plist>"),
          std::string("<plist><date>0000-01-01T00:00:00Z</date></plist>"),
          std::string("<plist><data>!!</data></plist>"), std::string("<plist><string>a<b/></string></plist>"),
          std::string("<!DOCTYPE p [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>"),
          std::string("<plist><dict>"), std::string("bplist00"), deepXml}) {
        EXPECT_FALSE(parse(bytesOf(text))) << text.substr(0, 80);
    }
}

namespace {

// A binary property list laid out by hand, with two-byte offsets and references.
Data binaryFile(const std::vector<Data>& objects, uint16_t top = 0)
{
    Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    Data offsets;
    for (const Data& object : objects) {
        // Each offset is the object's start as two big-endian bytes, so a file built here must
        // stay under 65536 bytes.
        offsets.push_back(uint8_t(out.size() >> 8));
        offsets.push_back(uint8_t(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    size_t table = out.size();
    out.insert(out.end(), offsets.begin(), offsets.end());
    Data trailer(32, 0);
    // Trailer bytes 6 and 7 set the offset and reference widths to two; the low two bytes of the
    // object count, top object and offset-table position are written below.
    trailer[6] = 2;
    trailer[7] = 2;
    trailer[14] = uint8_t(objects.size() >> 8);
    trailer[15] = uint8_t(objects.size());
    trailer[22] = uint8_t(top >> 8);
    trailer[23] = uint8_t(top);
    trailer[30] = uint8_t(table >> 8);
    trailer[31] = uint8_t(table);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

Data arrayOf(std::initializer_list<uint16_t> refs)
{
    // The count sits in the marker's low four bits, so fewer than 15 references fit; arrayOf({1})
    // gives A1 00 01.
    Data object{uint8_t(0xA0 | refs.size())};
    for (uint16_t ref : refs) {
        object.push_back(uint8_t(ref >> 8));
        object.push_back(uint8_t(ref));
    }
    return object;
}

}

TEST(PropertyList, HostileBinaryIsAnError)
{
    // A well-formed baseline, so each failure below comes from the one defect its case names.
    EXPECT_TRUE(parse(binaryFile({arrayOf({1}), {0x10, 5}})));
    struct Case {
        const char* name;
        Data file;
    };
    // In "key that is not a string" the dictionary's key reference points at an integer; "top
    // object past the end" names entry 4 of a one-entry table.
    for (const auto& [name, file] : std::initializer_list<Case>{
             {"contains itself", binaryFile({arrayOf({0})})},
             {"cycle of two", binaryFile({arrayOf({1}), arrayOf({0})})},
             {"dangling reference", binaryFile({arrayOf({9})})},
             {"string longer than the file", binaryFile({{0x5F, 0x11, 0x7F, 0xFF, 'a'}})},
             {"key that is not a string", binaryFile({{0xD1, 0, 1, 0, 2}, {0x10, 1}, {0x10, 2}})},
             {"top object past the end", binaryFile({{0x10, 1}}, 4)},
             {"null object", binaryFile({{0x00}})}}) {
        EXPECT_FALSE(parse(file)) << name;
    }

    // Each array holds only the next one, and the last holds a one-byte object, so the depth
    // equals the nesting.
    auto chain = [](int depth) {
        std::vector<Data> objects;
        for (int i = 0; i < depth; ++i)
            objects.push_back(arrayOf({uint16_t(i + 1)}));
        objects.push_back({0x09});
        return binaryFile(objects);
    };
    // 400 levels parse and 5000 are refused, so the depth limit lies between them.
    EXPECT_TRUE(parse(chain(400)));
    EXPECT_FALSE(parse(chain(5000)));

    // Every truncation and every single-byte change of a real file parses or fails, never crashes.
    Data good = *serialize(everyType(), Format::Binary);
    // The test passes simply by returning: each prefix may parse or fail, but must not crash.
    for (size_t size = 0; size < good.size(); ++size)
        (void)parse(std::span(good.data(), size));
    for (size_t i = 0; i < good.size(); ++i) {
        // Three changes per byte (zero, all ones, low nibble flipped) hit markers, lengths,
        // offsets and the trailer.
        for (uint8_t change : {uint8_t(0x00), uint8_t(0xFF), uint8_t(good[i] ^ 0x0F)}) {
            Data bad = good;
            bad[i] = change;
            (void)parse(bad);
        }
    }
}

// An array read an element at a time agrees with the whole read: the elements handed are the ones parse gives, in its
// order, and a file parse refuses (cut short, or any byte of it changed) is never read through; a top that is no
// dictionary, or holds no array under the key, or holds the key twice, is told apart.
TEST(PropertyList, AnArrayReadAnElementAtATimeAgreesWithTheWholeRead)
{
    const std::string key = "assets";
    // handed is cleared first, so it shows only what one call handed; the result is an error,
    // false, or true.
    auto elements = [&](std::span<const uint8_t> file, Array& handed) {
        handed.clear();
        return binary::parseElementsOf(file, key, [&](Value&& element) { handed.push_back(std::move(element)); });
    };
    const Value index = Dict{{"version", 1}, {key, Array{Dict{{"file", "IMG_0001.JPG"}}, "two", Array{3, Dict{}}}}};
    const Data good = *serialize(index, Format::Binary);
    Array handed;
    Result<bool> whole = elements(good, handed);
    // true with the same elements as parse means the array was found and handed whole.
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ(Value(handed), index[key]);

    struct Case {
        const char* name;
        Data file;
    };
    const Data keyText{0x56, 'a', 's', 's', 'e', 't', 's'};
    // Each of these files is readable but has no single array under the key, so the call must
    // succeed and return false, not report an error.
    for (const auto& [name, file] : std::initializer_list<Case>{
             {"no dictionary at the top", *serialize(Array{Array{}}, Format::Binary)},
             {"no array under the key", *serialize(Dict{{"other", Array{1}}}, Format::Binary)},
             {"a number under the key", *serialize(Dict{{key, 3}}, Format::Binary)},
             {"the key twice", binaryFile({{0xD2, 0, 1, 0, 1, 0, 2, 0, 3}, keyText, arrayOf({}), arrayOf({})})}}) {
        whole = elements(file, handed);
        EXPECT_TRUE(whole && !*whole) << name;
    }

    // Every truncation and every single-byte change: true with parse's elements where parse reads the array whole,
    // never true where it does not.
    auto agrees = [&](std::span<const uint8_t> file) {
        const Result<Value> parsed = parse(file);
        // array is set only when parse gives a dictionary holding the key.
        const Value* array = parsed && parsed->dictPtr() && parsed->dictPtr()->count(key) ? &(*parsed)[key] : nullptr;
        const Result<bool> read = elements(file, handed);
        // Where parse yields no array, the streaming read may fail or return false, but never
        // true.
        if (!array || !array->arrayPtr())
            return !read || !*read;
        // Otherwise it must return true and hand exactly parse's elements, in parse's order.
        return read && *read && Value(handed) == *array;
    };
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_TRUE(agrees(std::span(good.data(), size))) << "cut to " << size;
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t change : {uint8_t(0x00), uint8_t(0xFF), uint8_t(good[i] ^ 0x0F)}) {
            Data bad = good;
            bad[i] = change;
            EXPECT_TRUE(agrees(bad)) << "byte " << i << " made " << int(change);
        }
}

// Each array refers twice to the next and the last to one long string: a few kilobytes of file that would
// copy the string 2^depth times.
Data doublingArrays(int depth, size_t stringSize)
{
    std::vector<Data> objects;
    for (int i = 0; i < depth; ++i)
        objects.push_back(arrayOf({uint16_t(i + 1), uint16_t(i + 1)}));
    // The two bytes after the marker carry stringSize, so the size must stay below 65536.
    Data text{0x5F, 0x11, uint8_t(stringSize >> 8), uint8_t(stringSize)};
    text.insert(text.end(), stringSize, 'x');
    objects.push_back(text);
    return binaryFile(objects);
}

TEST(PropertyList, SharedObjectsCannotExpandFarBeyondTheFile)
{
    // With depth 4, element 1 of the root is entry 1. Its element 0 is entry 2, which holds entry
    // 3 twice, and each entry 3 holds two strings.
    auto few = parse(doublingArrays(4, 3000));
    ASSERT_TRUE(few) << few.error().message;
    EXPECT_EQ((*(*few->arrayPtr())[1].arrayPtr())[0],
              Value(Array{Array{std::string(3000, 'x'), std::string(3000, 'x')},
                          Array{std::string(3000, 'x'), std::string(3000, 'x')}}));

    // It fits in the two-byte offsets this builder uses, yet a full expansion would be gigabytes;
    // the error must mention expanding.
    Data bomb = doublingArrays(30, 3000);   // 2^30 copies of 3 KB
    EXPECT_LT(bomb.size(), 4096u);
    auto refused = parse(bomb);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("expand"), std::string::npos) << refused.error().message;
}

TEST_F(TempHome, PlistFilesAreWrittenWholeAndReadBack)
{
    auto path = home() / "settings.plist";
    // kRecordFileBytes caps how much readFile will accept.
    ASSERT_TRUE(writeFile(path, everyType(), Format::Binary));
    auto back = readFile(path, kRecordFileBytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, everyType());
    // A missing file is an error, not an empty value.
    EXPECT_FALSE(readFile(home() / "missing.plist", kRecordFileBytes));
}

TEST_F(TempHome, AFileItsReaderWouldRefuseIsNotWritten)
{
    auto path = home() / "kept.plist";
    ASSERT_TRUE(writeFile(path, Dict{{"kept", 1}}, Format::Binary));
    // The writer shares equal strings; copied back on reading, these would build far more than the file allows.
    Array copies(200, std::string(256 * 1024, 'x'));
    EXPECT_FALSE(writeFile(path, copies, Format::Binary));
    // The earlier contents remain, so a refused write leaves the existing file untouched.
    EXPECT_EQ(*readFile(path, kRecordFileBytes), Value(Dict{{"kept", 1}}));
}

}
