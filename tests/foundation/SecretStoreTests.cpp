/*
 * Tests SecretStore::standard(), which keeps key-value secrets together in one file inside a
 * folder directly under paths::library(). setSecrets merges new keys into those already stored,
 * removeSecrets drops only the named keys, the file is mode 0600 and its folder 0700, and a file
 * that no longer parses is kept beside it with a .damaged suffix before fresh secrets are written.
 */
#include "platform/foundation/SecretStore.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <sys/stat.h>

namespace secretstoretests {

using SecretStoreTest = TempHome;

TEST_F(SecretStoreTest, SecretsAreKeptTogetherInAFileOnlyTheUserCanRead)
{
    SecretStore store = SecretStore::standard();
    EXPECT_FALSE(store.secretForKey("token"));
    ASSERT_TRUE(store.setSecrets({{"token", "t1"}, {"secret", "s1"}}));
    // Adds a key without erasing the two already stored.
    ASSERT_TRUE(store.setSecrets({{"other", "o"}}));
    EXPECT_EQ(store.secretForKey("token"), "t1");
    EXPECT_EQ(store.secretForKey("secret"), "s1");

    struct stat file {
    }, folder{};
    ASSERT_EQ(stat(store.file().c_str(), &file), 0);
    ASSERT_EQ(stat(store.file().parent_path().c_str(), &folder), 0);
    // Only the permission bits are compared; the file type bits are masked away.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(store.file().parent_path().parent_path(), paths::library());

    ASSERT_TRUE(store.removeSecrets({"token", "secret"}));
    EXPECT_FALSE(store.secretForKey("token"));
    EXPECT_EQ(store.secretForKey("other"), "o");
}

TEST_F(SecretStoreTest, ADamagedFileIsSetAsideNotOverwritten)
{
    SecretStore store = SecretStore::standard();
    ASSERT_TRUE(store.setSecrets({{"token", "t1"}}));
    const std::string damaged = "<plist><dict><key>token</key>";
    ASSERT_TRUE(files::writeAtomically(store.file(),
                                       std::span(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())));

    // A damaged file reads as having no secret rather than failing loudly.
    EXPECT_FALSE(store.secretForKey("token"));
    ASSERT_TRUE(store.setSecrets({{"token", "t2"}}));
    EXPECT_EQ(store.secretForKey("token"), "t2");
    // The damaged bytes are kept verbatim next to the new file.
    auto kept = files::readFile(store.file().string() + ".damaged", kTestFileBytes);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
}

}
