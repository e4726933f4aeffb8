#include "src/Classes/LanguageSelector/BundleEx.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/TempHome.h"

#include <fstream>

// A bundle whose English table lacks "Grid" and whose German one translates it.
class BundleExTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        resources = home() / "resources";
        std::filesystem::create_directories(resources / "en.lproj");
        std::filesystem::create_directories(resources / "de.lproj");
        std::ofstream(resources / "en.lproj" / "text.strings") << "\"Cancel\" = \"Cancel\";\n";
        std::ofstream(resources / "de.lproj" / "text.strings") << "\"Grid\" = \"Gitter\";\n";
    }
    std::filesystem::path resources;
};

TEST_F(BundleExTest, AttachesAnExistingLanguageFolderOnly)
{
    Bundle bundle(resources);
    const std::string systemLanguage = bundle.language();

    EXPECT_TRUE(BundleEx::setLanguage("de", bundle));
    EXPECT_EQ(bundle.localizedString("Grid"), "Gitter");

    // No folder for the code: the override goes and lookups are the bundle's own again.
    EXPECT_FALSE(BundleEx::setLanguage("fr", bundle));
    EXPECT_EQ(bundle.language(), systemLanguage);
    EXPECT_EQ(bundle.localizedString("Grid"), "Grid");

    EXPECT_TRUE(BundleEx::setLanguage("de", bundle));
    EXPECT_FALSE(BundleEx::setLanguage(std::nullopt, bundle));
    EXPECT_EQ(bundle.localizedString("Grid"), "Grid");
}
