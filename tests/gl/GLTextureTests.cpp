/*
 * Checks GLTexture, which holds either an owned texture name or a borrowed view of one. A borrowed
 * texture is never deleted or handed out by take. An owned one is handed out by take without being
 * deleted, and is deleted on reset or when the slot is assigned another texture.
 */
#include <gtest/gtest.h>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLTexture.h"

namespace gltexturetests {

TEST(GLTexture, DeletesAnOwnedTextureAndNeverABorrowedOne)
{
    auto context = GLContext::create();
    ASSERT_TRUE(context.ok());
    ASSERT_TRUE((*context)->makeCurrent().ok());
    GLTextureName callers = createLinearClampedTexture();
    const GLuint borrowedName = callers.get();
    {
        GLTexture borrowed{GLTextureView(borrowedName)};
        EXPECT_FALSE(borrowed.isOwned());
        EXPECT_EQ(borrowed.name(), borrowedName);
        // take on a borrowed texture gives an empty name and leaves the holder empty.
        EXPECT_FALSE(borrowed.take()) << "a borrowed texture is not handed over";
        EXPECT_FALSE(borrowed);
        // Borrowing again and then resetting deletes nothing, as the check after the scope shows.
        borrowed = GLTextureView(borrowedName);
        borrowed.reset();
    }
    EXPECT_TRUE(glIsTexture(borrowedName)) << "the owner still has it";

    GLTexture owned = createLinearClampedTexture();
    const GLuint ownedName = owned.name();
    // take hands over the owned name and leaves the holder empty.
    GLTextureName handedOver = owned.take();
    EXPECT_FALSE(owned);
    EXPECT_EQ(handedOver.get(), ownedName);
    EXPECT_TRUE(glIsTexture(ownedName)) << "taking does not delete";
    // Moving a GLTextureName back in makes the texture owned again, so the reset deletes it.
    owned = std::move(handedOver);
    owned.reset();
    EXPECT_FALSE(glIsTexture(ownedName));

    // The slot now owns a fresh texture, which the assignment below deletes.
    owned = createLinearClampedTexture();
    const GLuint replaced = owned.name();
    owned = GLTextureView(borrowedName);   // the slot's own texture goes when it borrows another
    EXPECT_FALSE(glIsTexture(replaced));
    EXPECT_TRUE(glIsTexture(borrowedName));
    GLContext::clearCurrent();
}

}
