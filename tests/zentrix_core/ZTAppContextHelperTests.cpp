/*
 * Tests how capture settings move between the stored capture record, the setting context and the
 * helper that reads and writes them. oddRecord supplies a fully filled record, bitsOf compares
 * floats by their exact bits, and fetch turns the helper's asynchronous completion into a plain
 * value by pumping the main run loop. The TempHome fixture gives each helper test its own home
 * directory, so stored contexts never carry over between tests. The tests cover exact round trips,
 * strict key and type checks, the error when nothing is stored, damaged stored files, update
 * ordering and the session-gated buttons.
 */
#include "src/ZTAppContextHelper.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/intents/AppContextStore.h"
#include "platform/services/intents/IntentSystem.h"
#include "src/ZTCameraCaptureIntent.h"
#include "tests/support/TempHome.h"

#include <cstring>

namespace ztappcontexthelpertests {

namespace {

// Fills all 21 fields in declaration order with mixed values, including a 0.1f delay, which a
// float cannot hold exactly, so any lossy round trip shows up.
ZTCaptureContext oddRecord()
{
    return ZTCaptureContext{true, false, true,  4,    false, true, 2,     1,    5,     true, 2,
                            true, 0.1f,  false, true, 7,     true, false, true, false, 0};
}

// Copies the bytes through memcpy rather than casting the pointer, giving the exact bit pattern so
// two floats must match bit for bit, not just compare equal.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Held through a shared_ptr by the completion. calls counts every invocation, so a second answer
// would be caught rather than overwriting the first unseen.
struct Fetched {
    int calls = 0;
    bool onMain = false;
    std::optional<ZTSettingContext> context;
    std::optional<Error> error;
};

Fetched fetch(ZTAppContextHelper& helper)
{
    auto fetched = std::make_shared<Fetched>();
    helper.fetchAppContextWithCompletion(
        [fetched](std::optional<ZTSettingContext> context, std::optional<Error> error) {
            ++fetched->calls;
            fetched->onMain = dispatch::isMainThread();
            fetched->context = context;
            fetched->error = error;
        });
    // Fails if the completion never runs; the drain afterwards lets any stray second call land
    // before the result is copied out.
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] { return fetched->calls > 0; }));
    dispatch::RunLoop::main().drain();
    return *fetched;
}

}

// Encoding gives 21 keys and decoding gives back an equal record. Dropping any one key fails with
// keyNotFound, an unknown extra key is accepted, and each wrong-typed value fails with
// typeMismatch.
TEST(ZTCaptureContext, RoundTripIsExactAndEveryKeyIsRequiredWithItsType)
{
    const ZTCaptureContext record = oddRecord();
    const plist::Dict encoded = record.encode();
    ASSERT_EQ(encoded.size(), 21u);
    Result<ZTCaptureContext> back = ZTCaptureContext::decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
    EXPECT_EQ(bitsOf(back->delayBetweenPics), bitsOf(0.1f));

    for (const auto& [key, value] : encoded) {
        plist::Dict missing = encoded;
        missing.erase(key);
        Result<ZTCaptureContext> read = ZTCaptureContext::decode(missing);
        ASSERT_FALSE(read) << key;
        EXPECT_EQ(read.error().code, ZTCaptureContext::keyNotFound) << key;
    }

    plist::Dict extra = encoded;
    extra["someLaterField"] = "ignored";
    EXPECT_TRUE(ZTCaptureContext::decode(extra));

    struct Case {
        const char* key;
        plist::Value value;
    };
    const Case mismatches[] = {{"gridEnabled", 1},   // an integer where a Bool belongs
                               {"shootingMode", true},   {"shootingMode", 2.0},
                               {"delayBetweenPics", 1},  {"delayBetweenPics", 1e300},   // no 32-bit real holds it
                               {"pictureLimit", "3000"}, {"livePhotosEnabled", plist::Dict{}}};
    for (const Case& c : mismatches) {
        plist::Dict changed = encoded;
        changed[c.key] = c.value;
        Result<ZTCaptureContext> read = ZTCaptureContext::decode(changed);
        ASSERT_FALSE(read) << c.key;
        EXPECT_EQ(read.error().code, ZTCaptureContext::typeMismatch) << c.key;
    }
    // A top-level array instead of a dictionary is refused as well.
    EXPECT_FALSE(ZTCaptureContext::decode(plist::Value(plist::Array{})));
}

class ZTAppContextHelperTest : public TempHome {};

// Running the intent opens nothing by itself: the system, told it ran, opens the lock-screen capture, which
// reads the settings the intent left as they were.
TEST_F(ZTAppContextHelperTest, RunningTheCaptureIntentHasTheSystemOpenTheLockScreenCapture)
{
    ZTCaptureContext stored;
    stored.timerSeconds = 2;
    // The stored record differs from the default only in its timer, so the final comparison shows
    // the run did not rewrite it.
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(stored));
    ZTCameraCaptureIntent intent;
    EXPECT_FALSE(intent.openAppWhenRun());
    ASSERT_TRUE(intentsystem::run(intent));
    // Exactly one capture extension request, under that name, is recorded for the single run.
    EXPECT_EQ(*intentsystem::takeCaptureExtensionRequests(), std::vector<std::string>{"ZT Capture"});
    EXPECT_EQ(**ZTCameraCaptureIntent::appContext(), stored);
}

// With nothing stored, the completion runs exactly once on the main thread, with no context and an
// error carrying this domain, code and message.
TEST_F(ZTAppContextHelperTest, FetchBeforeAnyStoreAnswersTheNilErrorOnceOnMain)
{
    ZTAppContextHelper helper;
    Fetched fetched = fetch(helper);
    EXPECT_EQ(fetched.calls, 1);
    EXPECT_TRUE(fetched.onMain);
    EXPECT_FALSE(fetched.context);
    ASSERT_TRUE(fetched.error);
    EXPECT_EQ(fetched.error->domain, "AppContextError");
    EXPECT_EQ(fetched.error->code, -1);
    EXPECT_EQ(fetched.error->message, "App context is nil");
}

TEST_F(ZTAppContextHelperTest, StoredSettingsComeBackFromPlainInitialisation)
{
    ZTAppContextHelper helper;
    // Three fields are set on top of the converted record, and the expected result resets them to
    // their defaults, so the stored record does not carry them across.
    ZTSettingContext settings = ZTAppContextHelper::settingContextFrom(oddRecord());
    settings.frontCamResolution = 5;
    settings.manualControlsEnabled = true;
    settings.turboModeEnabled = true;
    helper.updateAppContextWithContextObj(settings);
    // Updates are queued, so the test waits for them to finish before reading; otherwise fetch
    // could run before the write lands.
    helper.waitForPendingWork();

    Fetched fetched = fetch(helper);
    ASSERT_TRUE(fetched.context);
    EXPECT_FALSE(fetched.error);
    ZTSettingContext expected = settings;
    expected.frontCamResolution = 0;
    expected.manualControlsEnabled = false;
    expected.turboModeEnabled = false;
    EXPECT_EQ(*fetched.context, expected);
    EXPECT_EQ(fetched.context->pictureLimit, 0);   // no default limit put in
    EXPECT_EQ(bitsOf(fetched.context->delayBetweenPics), bitsOf(0.1f));
}

// Three damaged files are tried in turn: half of a valid binary list, the header bytes alone, and
// a well-formed XML list whose root is an array. Each must give one callback with an error and no
// context.
TEST_F(ZTAppContextHelperTest, HostileOrTruncatedStoredRecordsReachTheScreenAsErrors)
{
    ZTAppContextHelper helper;
    const std::filesystem::path stored = AppContextStore("ZTCameraCaptureIntent").path();
    // A fresh home may lack the store's directory, and the atomic write needs it to exist.
    std::filesystem::create_directories(stored.parent_path());
    Result<plist::Data> good = plist::serialize(plist::Value(oddRecord().encode()), plist::Format::Binary);
    ASSERT_TRUE(good);

    const std::vector<plist::Data> hostile = {
        plist::Data(good->begin(), good->begin() + good->size() / 2),   // cut short
        plist::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0'},
        *plist::serialize(plist::Value(plist::Array{1, 2}), plist::Format::Xml),
    };
    for (const plist::Data& bytes : hostile) {
        ASSERT_TRUE(files::writeAtomically(stored, bytes));
        Fetched fetched = fetch(helper);
        EXPECT_EQ(fetched.calls, 1);
        EXPECT_FALSE(fetched.context);
        EXPECT_TRUE(fetched.error);
    }
}

TEST_F(ZTAppContextHelperTest, StoresLandInTheOrderTheyWereAsked)
{
    ZTAppContextHelper helper;
    // Twelve updates are queued back to back; the stored limit must be 12, the last one asked for,
    // so the queued writes must run in the order they were submitted.
    for (int64_t limit = 1; limit <= 12; ++limit) {
        ZTSettingContext settings;
        settings.pictureLimit = limit;
        helper.updateAppContextWithContextObj(settings);
    }
    helper.waitForPendingWork();
    Result<std::optional<ZTCaptureContext>> stored = ZTCameraCaptureIntent::appContext();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(*stored);
    EXPECT_EQ((*stored)->pictureLimit, 12);
}

TEST_F(ZTAppContextHelperTest, ButtonsOpenTheApplicationOnlyWithASession)
{
    ZTAppContextHelper helper;
    // With no session the press has no visible effect; the test only needs it to return.
    helper.libraryButtonPressed();   // no session: nothing

    std::mutex mutex;
    std::vector<ui::UserActivity> opened;
    // The opener may run off the main thread, so the vector is guarded by a mutex both here and
    // wherever it is read.
    helper.setSession(
        std::make_shared<LockedCameraCaptureSession>(home() / "content", [&](const ui::UserActivity& activity) {
            std::lock_guard lock(mutex);
            opened.push_back(activity);
            return Result<void>();
        }));
    EXPECT_EQ(helper.getSessionContentUrl(), home() / "content");
    // One press opens exactly one locked-capture activity whose user info names the button.
    helper.settingsButtonPressed();
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] {
        std::lock_guard lock(mutex);
        return !opened.empty();
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].activityType, userActivityTypeLockedCameraCapture);
    EXPECT_EQ(opened[0].userInfo, (plist::Dict{{"buttonPressed", "settingsButton"}}));
}

}
