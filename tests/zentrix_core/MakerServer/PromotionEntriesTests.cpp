/*
 * Tests how PromotionEntries turns an answer of three bar-separated fields (text, icon address,
 * link) into an entry kept in the standard user defaults plus an icon file in the documents
 * folder. Two paths feed it: getPromoLinks fetches from the loopback server and settles later on
 * the run loop, while takeAnswer is handed a response directly and is finished, icon included, by
 * the time it returns. A refused answer stores the slot's fallback entry and its icon, a missing
 * answer keeps what is stored, and an icon is replaced only by a whole image that came with status
 * 200. Results are read back from the store and the disk, not from the object.
 */
#include "src/Classes/MakerServer/PromotionEntries.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/URLCache.h"
#include "src/Classes/Keys.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"

namespace promotionentriestests {

using Which = PromotionEntries::Which;
using Entry = PromotionEntries::Entry;

namespace {

// Builds on MakerServerTest, so every fetch goes to the loopback HTTPS server, and setAnswer
// switches its replies.
class PromotionEntriesTest : public MakerServerTest {
protected:
    std::shared_ptr<PromotionEntries> promotions;
    // Bytes of a 4×4 solid PNG, held as a string so they can serve as a reply body and be compared
    // with the file on disk.
    std::string iconPng;

    void SetUp() override
    {
        MakerServerTest::SetUp();
        // The entries use the loopback host and the documents folder, which is where iconFile
        // places the icons.
        promotions = std::make_shared<PromotionEntries>(MakerServer(server->host()), paths::documents());
        const plist::Data png = *png::encode(testimages::solidBitmap(4, 4, 200, 10, 10));
        iconPng.assign(png.begin(), png.end());
    }

    std::string iconAddress(const std::string& name) const { return server->url("/icons/" + name); }

    // Serves the icons under /icons/ (an image, unless another answer is given) and hands the entry an answer
    // as if the server had given it; the entry and its icon are dealt with before this returns.
    void answer(Which which, const std::string& body, int status = 200, std::optional<Reply> icon = {})
    {
        // icon is captured by value because the stored handler runs on the server's thread after
        // this function returns; with no icon given, every request gets iconPng.
        setAnswer([=, this](const Request&) { return icon ? *icon : Reply{200, {}, iconPng}; });
        net::HttpResponse response;
        response.status = status;
        response.body.assign(body.begin(), body.end());
        promotions->takeAnswer(which, response);
    }

    // First reads the promo keys and Second the promo2 keys, so the tests see what persists rather
    // than what the object holds.
    static Entry stored(Which which)
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        if (which == Which::First)
            return {defaults.stringForKey(keys::promoText), defaults.stringForKey(keys::promoIcon),
                    defaults.stringForKey(keys::promoURL)};
        return {defaults.stringForKey(keys::promo2Text), defaults.stringForKey(keys::promo2Icon),
                defaults.stringForKey(keys::promo2URL)};
    }

    std::string iconOnDisk(Which which) const
    {
        // A missing or unreadable file gives an empty string, and the first test polls on that to
        // know the icon has arrived.
        auto bytes = files::readFile(promotions->iconFile(which), kTestFileBytes);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
};

}

TEST_F(PromotionEntriesTest, AGoodAnswerIsStoredWithItsIconAndTheSecondKeepsItsOwnText)
{
    // The icon address points back at the loopback server, so the same handler serves both the
    // entry and its icon.
    const std::string first = "Clipora 2|" + iconAddress("a.png") + "|https://tessaro.example/clipora";
    setAnswer([&](const Request& request) {
        // Only /promo/ gets the entry; any other target, the icon fetch included, gets the PNG.
        if (request.target == "/promo/")
            return Reply{200, {}, first};
        return Reply{200, {}, iconPng};
    });
    promotions->getPromoLinks();
    // getPromoLinks finishes asynchronously, so the main loop runs until the icon file exists
    // before anything is checked.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !iconOnDisk(Which::First).empty(); }));
    EXPECT_EQ(stored(Which::First), (Entry{"Clipora 2", iconAddress("a.png"), "https://tessaro.example/clipora"}));
    EXPECT_EQ(iconOnDisk(Which::First), iconPng);
    EXPECT_EQ(promotions->iconFile(Which::First), paths::documents() / "PromoIcon@@2x.png");

    // An answer longer than the cap is no answer: the entry stays.
    net::URLCache::shared().removeAllCachedResponses();
    // One byte over maxAnswerBytes. The URL cache is cleared just before this, so the earlier
    // cached answer cannot satisfy the fetch.
    setAnswer([&](const Request&) { return Reply{200, {}, std::string(MakerServer::maxAnswerBytes + 1, 'x')}; });
    promotions->getPromoLinks();
    // An oversize answer is logged as not fetched rather than refused, so no fallback is stored
    // and the first slot keeps its text.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return logged("Promotion of /promo/ not fetched"); }));
    EXPECT_EQ(stored(Which::First).text, "Clipora 2");

    // The second slot stores its own title, "More Apps", whatever text the answer carries, but it
    // takes the icon address and link from the answer.
    answer(Which::Second, "Ignored text|" + iconAddress("b.png") + "|itms-apps://itunes.apple.com/app/id1");
    EXPECT_EQ(stored(Which::Second),
              (Entry{"More Apps", iconAddress("b.png"), "itms-apps://itunes.apple.com/app/id1"}));
    EXPECT_EQ(iconOnDisk(Which::Second), iconPng);
}

TEST_F(PromotionEntriesTest, ARefusedAnswerStoresTheFallbackWithItsIconAndOnlyNoAnswerKeepsTheStoredEntry)
{
    const std::string good = "Clipora 2|" + iconAddress("a.png") + "|https://tessaro.example/clipora";
    // status defaults to 200, so only the not-found case sets it.
    struct Case {
        const char* name;
        std::string answer;
        int status = 200;
    };
    // Every case here must be refused: wrong field counts, a cut-off body, non-ASCII text, an icon
    // over plain HTTP, a link in this application's own scheme, and a 404 carrying a good body.
    const std::vector<Case> refused{
        {"empty", ""},
        {"ten bytes", "abc|def|gh"},
        {"two fields", "Clipora 2|" + iconAddress("a.png")},
        {"four fields", good + "|extra"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not ASCII", "Clipora ü|" + iconAddress("a.png") + "|https://tessaro.example/"},
        {"an icon over plain HTTP", "Clipora 2|http://tessaro.example/a.png|https://tessaro.example/"},
        {"a link to another application", "Clipora 2|" + iconAddress("a.png") + "|zentrix://ztintent"},
        {"not found", good, 404},
    };
    // The fallback's own icon is another picture than the stored entry's.
    const plist::Data otherPng = *png::encode(testimages::solidBitmap(4, 4, 10, 10, 200));
    const std::string fallbackIcon(otherPng.begin(), otherPng.end());
    const std::string fallbackPath = "/promo/icons/clipora.png";
    // Guards the test itself: if the fallback's icon address lacked fallbackPath, the handler
    // below would never serve fallbackIcon.
    ASSERT_NE(promotions->fallbackEntry(Which::First).icon.find(fallbackPath), std::string::npos);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each round first stores the good entry with iconPng, so seeing fallbackIcon on disk
        // proves that the refusal replaced the file.
        answer(Which::First, good);
        ASSERT_EQ(iconOnDisk(Which::First), iconPng);
        clearLog();
        // Any icon request other than the fallback's still gets iconPng, which would fail the icon
        // check below.
        setAnswer([&](const Request& request) {
            return Reply{200, {}, request.target == fallbackPath ? fallbackIcon : iconPng};
        });
        net::HttpResponse response;
        response.status = c.status;
        response.body.assign(c.answer.begin(), c.answer.end());
        promotions->takeAnswer(Which::First, response);
        EXPECT_EQ(stored(Which::First), promotions->fallbackEntry(Which::First));
        EXPECT_EQ(iconOnDisk(Which::First), fallbackIcon);
        EXPECT_TRUE(logged("Promotion answer of /promo/ refused"));
    }
    // In the second slot a two-field answer is refused too, and the fallback stored there links to
    // "OFFER-WALL".
    answer(Which::Second, "two|fields");
    EXPECT_EQ(stored(Which::Second).link, "OFFER-WALL");

    // No answer (offline, or the server failing) and no icon either: the stored entry and its icon stay a pair.
    answer(Which::First, good);
    const Entry kept = stored(Which::First);
    // The icon server fails from here on, so neither the entry nor its icon can change through a
    // fetched icon.
    setAnswer([](const Request&) { return Reply{503, {}, ""}; });
    // A transport error instead of a response counts as no answer.
    promotions->takeAnswer(Which::First, Result<net::HttpResponse>(makeError("offline")));
    EXPECT_EQ(stored(Which::First), kept);
    // A 500 status with a good body also counts as no answer, unlike the 404 case above, which was
    // refused.
    answer(Which::First, good, 500, Reply{503, {}, ""});
    EXPECT_EQ(stored(Which::First), kept);
    EXPECT_EQ(iconOnDisk(Which::First), iconPng);

    // With nothing stored yet, no answer gives the fallback.
    UserDefaults::standardUserDefaults().removeObjectForKey(keys::promo2URL);
    // Removing only the link key is enough for the slot to count as empty, so no answer now stores
    // the fallback instead of keeping anything.
    promotions->takeAnswer(Which::Second, Result<net::HttpResponse>(makeError("offline")));
    EXPECT_EQ(stored(Which::Second), promotions->fallbackEntry(Which::Second));
}

TEST_F(PromotionEntriesTest, AnIconIsReplacedOnlyByAnImageThatCameWith200)
{
    const std::string good = "Clipora 2|" + iconAddress("a.png") + "|https://tessaro.example/clipora";
    answer(Which::First, good);
    ASSERT_EQ(iconOnDisk(Which::First), iconPng);

    // A 404 page, a 200 page, half a PNG with 200, and a whole PNG with 500: each must leave the
    // earlier icon on disk.
    for (const Reply& icon : {Reply{404, {}, "<html>Not Found</html>"}, Reply{200, {}, "<html>maintenance</html>"},
                              Reply{200, {}, iconPng.substr(0, iconPng.size() / 2)}, Reply{500, {}, iconPng}}) {
        answer(Which::First, good, 200, icon);
        // Status and body size in the message tell the four replies apart on failure.
        EXPECT_EQ(iconOnDisk(Which::First), iconPng) << icon.status << " " << icon.body.size();
    }
}

}
