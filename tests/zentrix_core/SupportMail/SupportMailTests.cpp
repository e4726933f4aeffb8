/*
 * Checks the support mail body: the built-in template filled with the device facts, and a
 * translation used in its place only when its placeholders match the template's in kind and order.
 * The helper writes an English strings table into the test's temporary home, mapping the template
 * text to the translation given.
 */
#include "src/Classes/SupportMail/SupportMail.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/TempHome.h"

#include <fstream>

namespace supportmailtests {

namespace {

// A bundle whose English table translates the support mail's template as given.
Bundle bundleTranslatingTemplate(const std::filesystem::path& home, const std::string& translation)
{
    const auto resources = home / "resources";
    std::filesystem::create_directories(resources / "en.lproj");
    std::string escaped;
    // Quotes and backslashes are escaped so the key read back from the strings file is the
    // template text itself and the lookup matches.
    for (char c : std::string(supportmail::bodyTemplate)) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    std::ofstream(resources / "en.lproj" / "text.strings") << "\"" << escaped << "\" = \"" << translation << "\";\n";
    return Bundle(resources);
}

// The facts must keep this field order. The first test shows 12.3456 as "12.35", 64 as "64.00" and
// 0.5 as "0.50", which is two decimals each.
const supportmail::Facts facts{"6.99", "18.0", "iPhone6", 12.3456, 64, 0.5, 42};

}

using SupportMailTest = TempHome;

TEST_F(SupportMailTest, TheTemplateIsFilledWithTheFacts)
{
    // A bundle over a folder that does not exist has no table, so the untranslated template is
    // filled.
    const std::string body = supportmail::body(facts, Bundle(home() / "no-resources"));
    EXPECT_NE(body.find("App Version: 6.99 <br/>iOS Version: 18.0 <br/>Model: iPhone6 <br/>"), std::string::npos)
        << body;
    EXPECT_NE(
        body.find("Free Storage: 12.35 GB free of 64.00GB <br/>App Storage: 0.50 GB <br/>Photos in Library: 42 <br/>"),
        std::string::npos)
        << body;
}

TEST_F(SupportMailTest, ATranslationWithOtherPlaceholdersIsNotUsed)
{
    struct Case {
        const char* translation;
        const char* expectedStart;
    };
    // Only the first case carries all seven placeholders in order and is used. Fewer placeholders,
    // a swapped order or a %s in place of %@ each fall back to the template, which begins "Please
    // send us".
    for (const Case& c :
         std::initializer_list<Case>{{"Version %@, System %@, Modell %@, frei %0.2f von %0.2f, App %0.2f, Fotos %d",
                                      "Version 6.99, System 18.0"},
                                     {"Fotos %d, Version %@", "Please send us"},                 // order differs
                                     {"Version %@ %@ %@ %0.2f %0.2f %0.2f", "Please send us"},   // one short
                                     {"Version %s %@ %@ %0.2f %0.2f %0.2f %d", "Please send us"}}) {
        const std::string body = supportmail::body(facts, bundleTranslatingTemplate(home(), c.translation));
        EXPECT_TRUE(body.starts_with(c.expectedStart)) << c.translation << " -> " << body;
    }
}

}
