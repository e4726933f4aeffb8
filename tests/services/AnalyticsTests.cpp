#include "platform/services/Analytics.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace analyticstests {

namespace {

class AnalyticsTest : public TempHome {
protected:
    std::filesystem::path writeConfiguration(const plist::Dict& settings)
    {
        auto file = home() / "AnalyticsService.plist";
        EXPECT_TRUE(plist::writeFile(file, settings, plist::Format::Xml));
        return file;
    }

    std::vector<std::string> lines(const std::filesystem::path& file)
    {
        std::vector<std::string> result;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }
};

}

TEST_F(AnalyticsTest, AppendsOneJsonLinePerEventToTheConfiguredFile)
{
    ASSERT_TRUE(Analytics::shared().configure(
        writeConfiguration({{"APP_ID", "zt-1"}, {"EVENTS_FILE", "Library/events.jsonl"}})));
    EXPECT_EQ(Analytics::shared().eventsFile(), home() / "Library/events.jsonl");

    Analytics::shared().logEvent("Capture_pressed", {{"capture_state", "start \"now\""}});
    Analytics::shared().logEvent("library_opened");
    Analytics::shared().logEvent("bad", {{"when", plist::Date{1}}});   // neither string nor number: dropped

    auto written = lines(home() / "Library/events.jsonl");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find(R"("event":"Capture_pressed")"), std::string::npos) << written[0];
    EXPECT_NE(written[0].find(R"("parameters":{"capture_state":"start \"now\""})"), std::string::npos) << written[0];
    EXPECT_NE(written[0].find(R"("app":"zt-1")"), std::string::npos);
    EXPECT_NE(written[1].find(R"("parameters":{})"), std::string::npos) << written[1];
}

TEST_F(AnalyticsTest, LinesFromManyThreadsStayWhole)
{
    ASSERT_TRUE(Analytics::shared().configure(writeConfiguration({})));
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Analytics::shared().logEvent("share_photo", {{"sender", t}, {"index", i}});
        });
    for (auto& sender : senders)
        sender.join();

    auto written = lines(Analytics::shared().eventsFile());
    ASSERT_EQ(written.size(), 200u);
    for (const auto& line : written)
        EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
}

TEST_F(AnalyticsTest, ADisabledServiceWritesNothingAndAFileOutsideTheHomeIsRefused)
{
    ASSERT_TRUE(Analytics::shared().configure(writeConfiguration({{"IS_ENABLED", false}})));
    Analytics::shared().logEvent("export_as_vid");
    EXPECT_FALSE(std::filesystem::exists(Analytics::shared().eventsFile()));

    for (const char* outside : {"/tmp/events.jsonl", "../events.jsonl", "Library/../../events.jsonl"})
        EXPECT_FALSE(Analytics::shared().configure(writeConfiguration({{"EVENTS_FILE", outside}}))) << outside;
    EXPECT_FALSE(Analytics::shared().configure(home() / "missing.plist"));
}

// The events file, or a folder on its way, put in place as a link to a file or folder outside the home, or the file
// given a second name (a hard link: a person's file linked in, a snapshot of the home): nothing is written to a file
// elsewhere. The events file is the application's own: a link or a second name in its place is set aside, told once,
// and the events go to a file of its own; a link in its folder's place loses each event, told once for its cause.
TEST_F(AnalyticsTest, NothingIsAppendedToAFileElsewhere)
{
    const std::filesystem::path outside = home().parent_path() / (home().filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    const std::filesystem::path events = home() / "Library/Analytics/events.jsonl";
    struct Case {
        const char* what;
        std::filesystem::path link;
        std::function<void(const std::filesystem::path& link)> put;
        bool setAside;
    };
    for (const Case& c :
         {Case{"a link in the file's place", events,
               [&](const std::filesystem::path& link) {
                   std::filesystem::create_symlink(outside / "events.jsonl", link);
               },
               true},
          Case{"a second name of the file", events,
               [&](const std::filesystem::path& link) {
                   std::filesystem::create_hard_link(outside / "events.jsonl", link);
               },
               true},
          Case{"a link in its folder's place", home() / "Library/Analytics",
               [&](const std::filesystem::path& link) { std::filesystem::create_symlink(outside, link); }, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home() / "Library");
        std::ofstream(outside / "events.jsonl") << "kept\n";
        std::filesystem::create_directories(c.link.parent_path());
        c.put(c.link);
        ASSERT_TRUE(Analytics::shared().configure(writeConfiguration({})));
        LogCapture log;
        for (int i = 0; i < 20; ++i)
            Analytics::shared().logEvent("share_photo", {{"index", i}});
        EXPECT_EQ(lines(outside / "events.jsonl"), std::vector<std::string>{"kept"});
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
        if (c.setAside) {
            EXPECT_EQ(lines(events).size(), 20u);
            ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
            EXPECT_NE(log.lines()[0].find(events.string() + " was "), std::string::npos) << log.lines()[0];
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(events.string() + ".set-aside")));
            continue;
        }
        // The link is told once, as every link met beneath the home is, and the events lost once.
        ASSERT_EQ(log.lines().size(), 2u) << testing::PrintToString(log.lines());
        EXPECT_NE(log.lines()[0].find(c.link.string() + beneath::kLinkLeftAlone), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[1].find("is a symbolic link"), std::string::npos) << log.lines()[1];
    }
    std::filesystem::remove_all(outside);
}

// A folder in the events file's place loses every event; told at the first, and with the count of the others once
// the file takes events again.
TEST_F(AnalyticsTest, EventsLostForOneCauseAreToldOnceWithTheirCount)
{
    ASSERT_TRUE(Analytics::shared().configure(writeConfiguration({})));
    const std::filesystem::path events = Analytics::shared().eventsFile();
    std::filesystem::create_directories(events);
    LogCapture log;
    for (int i = 0; i < 50; ++i)
        Analytics::shared().logEvent("share_photo");
    EXPECT_EQ(log.lines().size(), 1u);
    std::filesystem::remove(events);
    Analytics::shared().logEvent("library_opened");
    EXPECT_EQ(lines(events).size(), 1u);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find("49 more analytics events were lost"), std::string::npos) << log.lines()[1];
}

}
