// A language chosen in Settings, with the application in a process of its own as a person runs it: the sheet says
// the change needs a restart, and the next start is in that language.

#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <string>

namespace languagerestarttests {

namespace {

constexpr char tablet[] = "iPad13,8";
constexpr char chosen[] = "the application's language is fr";

// Settings on a tablet has none of the phones' capture rows: "Choose Language" is its twentieth row.
constexpr char chooseFrench[] = "waitfor camera\n"
                                "tap settingsButton\n"
                                "waitfor view settings-table\n"
                                "tapcell settings-table 19\n"
                                "waitfor view alert.French\n"
                                "press French\n"
                                "waitfor view alert.Ok\n"
                                "press Ok\n"
                                "waitfor view settings-done\n"
                                "tap settings-done\n"
                                "waitfor camera\n";

constexpr char openMore[] = "waitfor camera\n"
                            "tap moreButton\n"
                            "waitfor view more-table\n";

using LanguageRestart = TempHome;

bool endsWell(ApplicationProcess& application)
{
    application.endScript();
    const auto ended = application.waitForEnd();
    return ended && ended->status == 0;
}

}

TEST_F(LanguageRestart, FrenchChosenInSettingsIsTheLanguageOfTheNextStart)
{
    {
        ApplicationProcess application(home(), tablet);
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act(chooseFrench)) << application.errors();
        // This start keeps the language it started with.
        ASSERT_TRUE(application.act(openMore)) << application.errors();
        EXPECT_TRUE(endsWell(application)) << application.errors();
        EXPECT_EQ(application.errors().find(chosen), std::string::npos) << application.errors();
    }
    ApplicationProcess next(home(), tablet);
    ASSERT_TRUE(next.started());
    ASSERT_TRUE(next.act(openMore)) << next.errors();
    EXPECT_TRUE(endsWell(next)) << next.errors();
    EXPECT_NE(next.errors().find(chosen), std::string::npos) << next.errors();
}

}
