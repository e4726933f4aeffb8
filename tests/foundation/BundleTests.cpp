#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringsFile.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace bundletests {

namespace {

std::span<const uint8_t> bytesOf(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// UTF-16 little-endian with its byte-order mark, from ASCII-and-escapes source text.
std::string utf16le(const std::u16string& text)
{
    std::string out = "\xFF\xFE";
    for (char16_t unit : text) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
    return out;
}

}

TEST(StringsFile, ParsesThePlatformFormat)
{
    auto table = stringsfile::parse(bytesOf("\xEF\xBB\xBF/* header\n comment */\n"
                                            "\"Grid\" = \"Raster\"; // trailing\n"
                                            "\"Quote \\\"q\\\"\" = \"Line\\nbreak\\tand \\\\ \\U00E9\\UD83D\\UDE00\";\n"
                                            "unquoted_key = value.1;\n"
                                            "\"Alone\";\n"
                                            "\"Octal\" = \"\\101\";"));
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(table->at("Grid"), "Raster");
    EXPECT_EQ(table->at("Quote \"q\""), "Line\nbreak\tand \\ \xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(table->at("unquoted_key"), "value.1");
    EXPECT_EQ(table->at("Alone"), "Alone");
    EXPECT_EQ(table->at("Octal"), "A");

    auto wide = stringsfile::parse(bytesOf(utf16le(u"\"Done\" = \"Fertig \u00FC\";")));
    ASSERT_TRUE(wide) << wide.error().message;
    EXPECT_EQ(wide->at("Done"), "Fertig \xC3\xBC");

    for (const char* bad : {"\"a\" = \"b\"", "\"a\" = ;", "\"a = \"b\";", "/* open", "\"a\" \"b\";"}) {
        auto refused = stringsfile::parse(bytesOf(bad));
        EXPECT_FALSE(refused) << bad;
    }
    auto late = stringsfile::parse(bytesOf("\"a\" = \"b\";\n\n\"c\" = ;"));
    ASSERT_FALSE(late);
    EXPECT_NE(late.error().message.find("line 3"), std::string::npos) << late.error().message;
}

TEST_F(TempHome, LanguageOverrideChoosesTheTableAndFallsBack)
{
    std::filesystem::path resources = home() / "resources";
    write(resources / "en.lproj/text.strings", "\"Grid\" = \"Grid\";\n\"Done\" = \"Done\";");
    write(resources / "de.lproj/text.strings", utf16le(u"\"Grid\" = \"Raster\";"));
    write(resources / "xx.lproj/text.strings", "\"Grid\" = ");   // malformed
    Bundle bundle(resources);
    std::string systemGrid = bundle.localizedString("Grid");

    bundle.setLanguageOverride("de");
    EXPECT_EQ(bundle.language(), "de");
    EXPECT_EQ(bundle.localizedString("Grid"), "Raster");
    EXPECT_EQ(bundle.localizedString("Done"), "Done");            // absent from German: the key itself
    EXPECT_EQ(bundle.localizedString("Grid", "other"), "Grid");   // no such table

    bundle.setLanguageOverride("fr");   // no French folder: as if none were set
    EXPECT_EQ(bundle.localizedString("Grid"), systemGrid);

    std::vector<std::string> logged;
    auto previous = zlog::setSink([&](zlog::Level, std::string_view line) { logged.emplace_back(line); });
    bundle.setLanguageOverride("xx");
    EXPECT_EQ(bundle.localizedString("Grid"), "Grid");
    EXPECT_EQ(bundle.localizedString("Grid"), "Grid");
    zlog::setSink(previous);
    EXPECT_EQ(logged.size(), 1u);   // a bad table is reported once

    bundle.setLanguageOverride("");
    EXPECT_EQ(bundle.localizedString("Grid"), systemGrid);
    EXPECT_EQ(bundle.pathForResource("text", "strings", "de.lproj"), resources / "de.lproj/text.strings");
    EXPECT_FALSE(bundle.pathForResource("missing", "png"));
}

// A language chosen inside the application and stored in its defaults is its language from the next start on,
// over the environment's; what the store holds is only read as it starts.
TEST_F(TempHome, TheStoredPreferredLanguageWinsOverTheSystemsFromTheNextStart)
{
    std::filesystem::path resources = home() / "resources";
    write(resources / "en.lproj/text.strings", "\"Grid\" = \"Grid\";");
    write(resources / "de.lproj/text.strings", "\"Grid\" = \"Raster\";");
    const char* lang = std::getenv("LANG");
    const std::string environment = lang ? lang : "";
    setenv("LANG", "C.UTF-8", 1);
    UserDefaults defaults(home() / "defaults.plist");
    Bundle bundle(resources);
    struct Case {
        const char* name;
        plist::Value stored;
        std::string language;
        std::string grid;
    };
    const std::vector<Case> cases{
        {"nothing stored: the system's", plist::Value{}, "en", "Grid"},
        {"a language the bundle has", plist::Array{std::string("de"), std::string("en")}, "de", "Raster"},
        {"one it lacks: its texts come from the next preferred", plist::Array{std::string("fr"), std::string("de")},
         "fr", "Raster"},
        {"no language code is passed over",
         plist::Array{std::string("../de"), int64_t(4), std::string(""), std::string("es")}, "es", "Grid"},
        {"no array", std::string("de"), "en", "Grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setObject(c.stored, Bundle::preferredLanguagesKey);
        bundle.readPreferredLanguages(defaults);
        EXPECT_EQ(bundle.language(), c.language);
        EXPECT_EQ(bundle.localizedString("Grid", "text"), c.grid);
    }

    // A choice stored while running waits for the next start; a language chosen for this run still wins.
    defaults.setObject(plist::Array{std::string("de")}, Bundle::preferredLanguagesKey);
    EXPECT_EQ(bundle.language(), "en");
    bundle.readPreferredLanguages(defaults);
    bundle.setLanguageOverride("en");
    EXPECT_EQ(bundle.localizedString("Grid", "text"), "Grid");
    if (lang)
        setenv("LANG", environment.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST(Bundle, MainBundleReadsTheProjectResources)
{
    EXPECT_TRUE(std::filesystem::exists(Bundle::main().resourcePath() / "en.lproj/text.strings"));
    EXPECT_EQ(localized("An English text without an entry"), "An English text without an entry");
}

}
