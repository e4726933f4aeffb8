/*
 * Checks that BundleEx::setLanguage switches a bundle's lookups only to a language whose folder
 * exists. A code without a folder, or no code at all, returns false and drops any earlier
 * override, so the bundle's own language and text return.
 */
#include "src/Classes/LanguageSelector/BundleEx.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/LanguageSelector/GermanGridBundle.h"

namespace bundleextests {

class BundleExTest : public TempHome {};

TEST_F(BundleExTest, AttachesAnExistingLanguageFolderOnly)
{
    Bundle bundle(makeGermanGridBundle(home()));
    // The bundle's language and text are recorded before any override, as the baseline a failed
    // call must restore.
    const std::string systemLanguage = bundle.language();
    const std::string ownText = bundle.localizedString("Grid");

    EXPECT_TRUE(BundleEx::setLanguage("de", bundle));
    EXPECT_EQ(bundle.localizedString("Grid"), "Gitter");

    // No folder for the code: the override goes and lookups are the bundle's own again.
    EXPECT_FALSE(BundleEx::setLanguage("fr", bundle));
    EXPECT_EQ(bundle.language(), systemLanguage);
    EXPECT_EQ(bundle.localizedString("Grid"), ownText);

    EXPECT_TRUE(BundleEx::setLanguage("de", bundle));
    // Passing no code clears the German override set just before and also returns false.
    EXPECT_FALSE(BundleEx::setLanguage(std::nullopt, bundle));
    EXPECT_EQ(bundle.language(), systemLanguage);
}

}
