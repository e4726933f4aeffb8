/*
 * Tests file sizes on a sparse, a missing and a symbolically linked path in a temporary home, an
 * email check that finds an address anywhere in a string, and modal presentation driven through
 * the UiTest window and its advance clock.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/Utilities.h"

#include "platform/ui/app/ViewController.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTest.h"

#include <fstream>
#include <initializer_list>

namespace utilitiestests {

class UtilitiesTest : public TempHome {};

TEST_F(UtilitiesTest, FileSizesAreSixtyFourBit)
{
    const auto big = home() / "big.mov";
    {
        // The stream is closed at the end of this block, before the file is resized.
        std::ofstream create(big);
    }
    // 5 << 30 is 5368709120, above the 32-bit maximum of 4294967295, so a 32-bit result would wrap
    // to 1073741824 and fail the check.
    const uint64_t fiveGiB = uint64_t(5) << 30;   // sparse: no disk space is used
    std::filesystem::resize_file(big, fiveGiB);
    EXPECT_EQ(Utilities::getSizeOfFileAtPath(big), fiveGiB);

    // A path that does not exist gives 0 rather than an error.
    EXPECT_EQ(Utilities::getSizeOfFileAtPath(home() / "missing.mov"), 0u);
}

TEST_F(UtilitiesTest, SymbolicLinkIsMeasuredItself)
{
    const auto file = home() / "a.mov";
    std::ofstream(file) << std::string(1000, 'x');
    std::filesystem::create_symlink(file, home() / "link");
    EXPECT_EQ(Utilities::getSizeOfFileAtPath(file), 1000u);
    // The link is measured without being followed: its size is the length of the target path it
    // stores, not the 1000 bytes of the file.
    EXPECT_EQ(Utilities::getSizeOfFileAtPath(home() / "link"), file.string().size());
}

TEST(Utilities, EmailAddressAnywhereInTheText)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The cases bound the last label between two and six letters: "museum" passes, "c" and
    // "abcdefg" fail; letter case does not matter and surrounding words are ignored.
    for (auto [text, valid] : std::initializer_list<Case>{{"someone@example.com", true},
                                                          {"Write to Some.One+x@Mail.Example.CO.uk please", true},
                                                          {"SOMEONE@EXAMPLE.MUSEUM", true},
                                                          {"someone@example.c", false},
                                                          {"someone@example.abcdefg", false},
                                                          {"someone@example", false},
                                                          {"@example.com", false},
                                                          {"", false}}) {
        EXPECT_EQ(Utilities::isValidEmailAddress(text), valid) << text;
    }
}

class UtilitiesPresentation : public UiTest {};

TEST_F(UtilitiesPresentation, PresentsModallyAnimatedAndDismisses)
{
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    auto shown = std::make_shared<ui::ViewController>();
    Utilities::presentViewController(shown, *root);
    EXPECT_EQ(root->presentedViewController(), shown.get());
    // Presentation is animated, so the presented controller appears only after advance moves the
    // clock on; dismissal likewise leaves its view in the window until the next advance.
    EXPECT_FALSE(shown->isAppeared());   // animated: still coming in
    advance(1);
    EXPECT_TRUE(shown->isAppeared());
    EXPECT_EQ(shown->view().window(), window.get());

    Utilities::dismissViewController(*root);
    EXPECT_EQ(shown->view().window(), window.get());   // animated: still going
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(shown->view().window(), nullptr);
}

}
