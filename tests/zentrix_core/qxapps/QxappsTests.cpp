/*
 * Tests the list of other applications: parsing the server's XML into records, reading integers
 * and store identifiers, deciding when a refresh is due, and caching icons. The fixture connects a
 * qxapps to the local test server of MakerServerTest and to the documents directory, and encodes a
 * 4 by 4 solid PNG to serve as every icon. Refresh tests point the server at canned answers, then
 * check user defaults (LastUpdate, MoreApps and the update flag), the files in documents, and the
 * requests the server received.
 */
#include "src/qxapps/qxapps.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PngCodec.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"

namespace qxappstests {

namespace {

// Builds one app element with four children; the parser cases show records are read by child
// position, since children named a to d work the same.
std::string appXml(const std::string& appid, const std::string& name, const std::string& appleID,
                   const std::string& priority)
{
    return "<app><id>" + appid + "</id><name>" + name + "</name><appleid>" + appleID + "</appleid><priority>" + priority
        + "</priority></app>";
}

// Maps records to their appleid strings; "?" marks a record that lacks one, so such a record would
// show in the comparison.
std::vector<std::string> storeIdentifiers(const plist::Array& list)
{
    std::vector<std::string> ids;
    for (const plist::Value& record : list)
        ids.push_back(record["appleid"].stringOr("?"));
    return ids;
}

class QxappsTest : public MakerServerTest {
protected:
    std::shared_ptr<qxapps> apps;
    std::string iconPng;

    void SetUp() override
    {
        MakerServerTest::SetUp();
        apps = std::make_shared<qxapps>(MakerServer(server->host()), paths::documents());
        const plist::Data png = *png::encode(testimages::solidBitmap(4, 4, 10, 200, 10));
        iconPng.assign(png.begin(), png.end());
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Answers the list with `xml` and every icon with a picture.
    void serve(const std::string& xml)
    {
        setAnswer([=, this](const Request& request) {
            // rfind with position 0 is a prefix test: any target starting with the list path gets
            // the XML, every other target gets the icon bytes.
            return request.target.rfind("/apps.php", 0) == 0 ? Reply{200, {}, xml} : Reply{200, {}, iconPng};
        });
    }
};

}

// Only elements named app without a namespace, directly under the root, with exactly four child
// nodes count. A comment counts as a child but whitespace text does not. A malformed or rootless
// document gives an empty list, and the kept records come out in ascending priority.
TEST(QxappsParser, KeepsTheFourChildAppElementsOfTheRootSortedByPriority)
{
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases{
        {"sorted, lowest first",
         "<apps>" + appXml("1", "A", "11", "3") + appXml("2", "B", "22", "-1") + "</apps>",
         {"22", "11"}},
        {"layout between the children is no child",
         "<apps>\n  <app>\n    <a>1</a>\n    <b>A</b>\n    <c>11</c>\n    <d>0</d>\n  </app>\n</apps>",
         {"11"}},
        {"a comment makes a fifth child",
         "<apps><app><a>1</a><!-- x --><b>A</b><c>11</c><d>0</d></app>" + appXml("2", "B", "22", "0") + "</apps>",
         {"22"}},
        {"three children", "<apps><app><a>1</a><b>A</b><c>11</c></app></apps>", {}},
        {"other and deeper elements are ignored",
         "<apps><other>" + appXml("1", "A", "11", "0") + "</other><apps2/>" + appXml("2", "B", "22", "0") + "</apps>",
         {"22"}},
        {"only a name written \"app\" is an application, in a default namespace too",
         "<apps xmlns:x=\"urn:x\"><x:app><a>1</a><b>A</b><c>11</c><d>0</d></x:app>"
         "<app xmlns=\"urn:y\"><a>2</a><b>B</b><c>22</c><d>0</d></app><x:other/></apps>",
         {"22"}},
        {"an undeclared prefix", "<apps><y:app><a>1</a><b>A</b><c>11</c><d>0</d></y:app></apps>", {}},
        {"any root name, CDATA and entities as text",
         "<r><app><a>1</a><b><![CDATA[A & B]]></b><c>1&#50;3</c><d>0</d></app></r>",
         {"123"}},
        {"empty", "", {}},
        {"no root", "<?xml version=\"1.0\"?>", {}},
        {"malformed", "<apps>" + appXml("1", "A", "11", "0"), {}},
        {"not XML", "<html>503 Service Unavailable", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storeIdentifiers(qxapps::parseApps(c.xml)), c.ids);
    }

    // The leading space still reads as 42, the non-numeric priority becomes 0, and appid and
    // priority are stored as integers while appleid stays a string.
    const plist::Array list = qxapps::parseApps("<r>" + appXml(" 42", "Clipora", "7", "abc") + "</r>");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0],
              plist::Value(plist::Dict{{"appid", 42}, {"appname", "Clipora"}, {"appleid", "7"}, {"priority", 0}}));
}

// Skips leading whitespace, takes an optional sign, then reads digits up to the first non-digit.
// No digits gives 0, and out-of-range values clamp to the 32-bit limits.
TEST(QxappsParser, ReadsNumbersAsTheServerWritesThem)
{
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"abc", 0},
        {" 7", 7},
        {"\t-12x", -12},
        {"+5", 5},
        {"", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483648},
        {"1 2", 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(qxapps::parseInteger(text), value) << '"' << text << '"';
}

// An identifier must be a non-empty run of ASCII digits of at most 20 characters; the 21-digit
// one, padded, signed, encoded-slash and non-ASCII digits are all dropped, and only the 20-digit
// one survives.
TEST(QxappsParser, DropsRecordsWhoseStoreIdentifierIsNoPlainNumber)
{
    const std::vector<std::string> hostile{"../Library/Preferences/x", "12/34",   "..", "", "1234 ", "١٢٣",
                                           "123456789012345678901",    "12%2F34", "-5"};
    std::string xml = "<apps>";
    for (const std::string& id : hostile)
        xml += appXml("1", "Bad", id, "0");
    xml += appXml("2", "Good", "12345678901234567890", "1") + "</apps>";
    EXPECT_EQ(storeIdentifiers(qxapps::parseApps(xml)), std::vector<std::string>{"12345678901234567890"});

    // An entity that would read a local file is never loaded, so its record has no identifier.
    const std::string external =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r>" + appXml("1", "A", "&x;", "0") + "</r>";
    EXPECT_TRUE(qxapps::parseApps(external).empty());
    // Past the cap the answer is not read at all.
    std::string large = "<r>" + appXml("1", "A", "1", "0");
    large += std::string(qxapps::maxListBytes, ' ') + "</r>";
    EXPECT_TRUE(qxapps::parseApps(large).empty());
}

// LastUpdate is set 60 seconds before now. A refresh is due exactly one period after that, at now
// - 60 + refreshPeriod, and not one second earlier. Without the flag it stays due even just after
// an update.
TEST_F(QxappsTest, ARefreshIsDueWeeklyAndUntilOneSucceeded)
{
    const double now = 1'800'000'000;
    EXPECT_TRUE(qxapps::isRefreshDue(defaults(), now));
    defaults().setObject(plist::Date{now - 60}, "LastUpdate");
    EXPECT_TRUE(qxapps::isRefreshDue(defaults(), now));   // the flag is still absent
    defaults().setBool(true, "Key_UpdateIconsOnceOnVersionUpdate");
    EXPECT_FALSE(qxapps::isRefreshDue(defaults(), now));
    EXPECT_TRUE(qxapps::isRefreshDue(defaults(), now - 60 + qxapps::refreshPeriod));
    EXPECT_FALSE(qxapps::isRefreshDue(defaults(), now - 61 + qxapps::refreshPeriod));
}

TEST_F(QxappsTest, ARefreshStoresTheListAndCachesEachIconUnderItsNumber)
{
    // Priorities 2 and 1 reverse the order in which the records are served.
    serve("<apps>" + appXml("1", "Slow Motion", "1001", "2") + appXml("2", "Time Lapse", "1002", "1") + "</apps>");
    apps->updateApps();
    // Icons arrive asynchronously, so the main loop is pumped until both have been cached.
    ASSERT_TRUE(
        dispatch::RunLoop::main().runUntil([&] { return apps->getAppIcon("1001") && apps->getAppIcon("1002"); }));
    EXPECT_EQ(storeIdentifiers(qxapps::getApps()), (std::vector<std::string>{"1002", "1001"}));
    EXPECT_TRUE(defaults().boolForKey("Key_UpdateIconsOnceOnVersionUpdate"));
    EXPECT_EQ(*apps->getAppIcon("1001"), paths::documents() / "1001@2x.png");
    EXPECT_EQ(*files::readFile(paths::documents() / "1002@2x.png", kTestFileBytes),
              plist::Data(iconPng.begin(), iconPng.end()));
    ASSERT_FALSE(server->requests().empty());
    // The first request is the list fetch, and it passes the application's own store identifier as
    // exc.
    const auto [path, query] = split(server->requests().front().target);
    EXPECT_EQ(path, "/apps.php");
    EXPECT_EQ(query, (net::QueryItems{{"exc", AppInfo::main().appStoreIdentifier()}}));
    EXPECT_EQ(qxapps::cachedIconPath("1001"), (paths::documents() / "1001@2x.png").string());
}

TEST_F(QxappsTest, AFailedOrEmptyRefreshChangesNothing)
{
    const plist::Date before{1'700'000'000};
    defaults().setObject(before, "LastUpdate");
    defaults().setObject(plist::Array{plist::Dict{{"appleid", "9"}}}, "MoreApps");
    // The bad answers, in order: a record with three children, a 500 status, a non-text
    // identifier, a path identifier, and a body one byte over the server's size cap. None may
    // change the date, the list or the flag.
    const std::vector<Reply> answers{{200, {}, "<apps><app><a>1</a><b>A</b><c>11</c></app></apps>"},
                                     {500, {}, "<apps>" + appXml("1", "A", "11", "0") + "</apps>"},
                                     {200, {}, "<apps>" + appXml("1", "A", "\xff\xfe", "0") + "</apps>"},
                                     {200, {}, "<apps>" + appXml("1", "A", "../../x", "0") + "</apps>"},
                                     {200, {}, std::string(MakerServer::maxAnswerBytes + 1, ' ')}};
    for (const Reply& reply : answers) {
        setAnswer([&](const Request&) { return reply; });
        apps->startUpdate();
        EXPECT_EQ(defaults().objectForKey("LastUpdate"), plist::Value(before));
        EXPECT_EQ(storeIdentifiers(qxapps::getApps()), std::vector<std::string>{"9"});
        EXPECT_FALSE(defaults().hasKey("Key_UpdateIconsOnceOnVersionUpdate"));
    }
}

// A second download that answers HTML leaves the cached picture byte for byte as it was.
TEST_F(QxappsTest, AnIconIsCachedOnlyFromAPictureAndOnlyUnderAPlainNumber)
{
    serve("");
    apps->downloadIcon("1001");
    ASSERT_TRUE(apps->getAppIcon("1001"));
    setAnswer([](const Request&) { return Reply{200, {}, "<html>maintenance</html>"}; });
    apps->downloadIcon("1001");
    EXPECT_EQ(*files::readFile(paths::documents() / "1001@2x.png", kTestFileBytes),
              plist::Data(iconPng.begin(), iconPng.end()));

    serve("");
    const size_t asked = server->requests().size();
    // Identifiers that are not plain numbers get no file path and no icon.
    for (const std::string id : {"../Library/Preferences/x", "a/b", "", "1001/../../x"}) {
        apps->downloadIcon(id);
        EXPECT_EQ(apps->iconFile(id), std::nullopt);
        EXPECT_EQ(apps->getAppIcon(id), std::nullopt);
    }
    // The unchanged request count shows these identifiers are refused before any request is sent.
    EXPECT_EQ(server->requests().size(), asked);
    EXPECT_EQ(apps->getAppIcon("2002"), std::nullopt);
}

// With nothing stored, getApps returns the bundled list, every identifier in it passes the store
// check, and the list is written to MoreApps. Once MoreApps holds something else, that stored copy
// is returned instead.
TEST_F(QxappsTest, TheBundledListStandsInOnceAndTheStoredCopyIsKept)
{
    const plist::Array bundled = qxapps::getApps();
    ASSERT_FALSE(bundled.empty());
    for (const plist::Value& record : bundled)
        EXPECT_TRUE(links::isStoreIdentifier(record["appleid"].stringOr("")));
    EXPECT_EQ(defaults().arrayForKey("MoreApps"), bundled);
    defaults().setObject(plist::Array{plist::Dict{{"appleid", "5"}}}, "MoreApps");
    EXPECT_EQ(storeIdentifiers(qxapps::getApps()), std::vector<std::string>{"5"});
}

}
