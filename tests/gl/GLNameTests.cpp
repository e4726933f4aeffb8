/*
 * Tests GLName, the holder of one GL name, through a counting kind that records every delete and
 * the context current at the time, and through real textures. The tests cover moves, which context
 * deletes a name, deletes in the name's own group, deletes through a context's executor on another
 * thread, and names whose context or group is gone. All tests share s_deletions; SetUp empties it,
 * and the table test also empties it for each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLName.h"

namespace glnametests {

// A kind whose make hands out fresh numbers and whose delete records which context was current: the rule is
// checked without relying on what GL does with a misplaced delete.
struct Deletion {
    // The number that was deleted.
    GLuint name;
    // The context current on the deleting thread at that moment, or null.
    GLContext* current;
};
// Every destroy call of the counting kinds, in order.
std::vector<Deletion> s_deletions;
// Never reset, so numbers stay unique across tests; the first one made is 1, and 0 is never handed
// out (0 is what an empty holder reports).
GLuint s_lastMade = 0;

template<bool PerContext>
struct CountingKind {
    // Per the table test: a per-context name is always deleted with its making context current,
    // while a shared one may be deleted by any context of the maker's group.
    static constexpr bool perContext = PerContext;
    static GLuint make() { return ++s_lastMade; }
    static void destroy(GLuint name) { s_deletions.push_back({name, GLContext::current()}); }
};
using CountedShared = GLName<CountingKind<false>>;
using CountedPerContext = GLName<CountingKind<true>>;

// Provides a maker, a second context in the maker's sharegroup, and a context in a group of its
// own.
class GLNameTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_deletions.clear();
        auto maker = GLContext::create();
        ASSERT_TRUE(maker.ok()) << maker.error().message;
        m_maker = *maker;
        m_sameGroup = *GLContext::create(m_maker->sharegroup());
        m_otherGroup = *GLContext::create();
    }
    // No context stays current on the test thread after a test.
    void TearDown() override { GLContext::clearCurrent(); }

    std::shared_ptr<GLContext> m_maker;
    std::shared_ptr<GLContext> m_sameGroup;
    std::shared_ptr<GLContext> m_otherGroup;
};

TEST_F(GLNameTest, MoveLeavesTheSourceEmptyAndEveryNameIsDeletedOnce)
{
    GLuint first = 0, second = 0;
    {
        auto a = CountedShared::generate();
        first = a.get();
        CountedShared b(std::move(a));
        EXPECT_FALSE(a) << "moved-from holder is empty";
        EXPECT_EQ(a.get(), 0u);
        EXPECT_EQ(b.get(), first);

        auto c = CountedShared::generate();
        second = c.get();
        // Assigning deletes c's own name at once (one deletion, of second) before c takes b's
        // name.
        c = std::move(b);   // c's own name goes now, b's moves over
        EXPECT_FALSE(b);
        ASSERT_EQ(s_deletions.size(), 1u);
        EXPECT_EQ(s_deletions[0].name, second);

        EXPECT_EQ(c.get(), first);
        CountedShared empty;
        // Resetting an empty holder deletes nothing, so the count at the end stays 2.
        empty.reset();
    }
    // At the end of the scope only c holds a name (first); a, b and empty hold none.
    ASSERT_EQ(s_deletions.size(), 2u) << "each name deleted exactly once, empty holders delete nothing";
    EXPECT_EQ(s_deletions[1].name, first);
}

TEST_F(GLNameTest, DeletesWithAContextThatSharesTheNameCurrentAndRestoresTheThreadsContext)
{
    enum Where { Maker, SameGroup, OtherGroup, None };
    struct Case {
        bool perContext;
        Where currentAtDelete;
        Where expectedDeleter;
    };
    // Example: a shared name with SameGroup current is deleted there, with no switch, while with
    // OtherGroup or no context current the maker does it; a per-context name is always deleted by
    // the maker.
    const Case cases[] = {
        {true, Maker, Maker},  {true, SameGroup, Maker},      {true, OtherGroup, Maker},  {true, None, Maker},
        {false, Maker, Maker}, {false, SameGroup, SameGroup}, {false, OtherGroup, Maker}, {false, None, Maker},
    };
    auto contextAt = [&](Where where) -> GLContext* {
        switch (where) {
        case Maker: return m_maker.get();
        case SameGroup: return m_sameGroup.get();
        case OtherGroup: return m_otherGroup.get();
        case None: return nullptr;
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "per context " << c.perContext << ", current " << c.currentAtDelete);
        s_deletions.clear();
        ASSERT_TRUE(m_maker->makeCurrent().ok());
        // Both holders exist in every case, but only one gets a name, so exactly one deletion is
        // expected.
        CountedShared shared;
        CountedPerContext perContext;
        if (c.perContext)
            perContext = CountedPerContext::generate();
        else
            shared = CountedShared::generate();
        if (GLContext* current = contextAt(c.currentAtDelete))
            ASSERT_TRUE(current->makeCurrent().ok());
        else
            GLContext::clearCurrent();
        shared.reset();
        perContext.reset();
        ASSERT_EQ(s_deletions.size(), 1u);
        EXPECT_EQ(s_deletions[0].current, contextAt(c.expectedDeleter));
        // Whatever the deleter was, the thread's context before the reset (or none) is current
        // again afterwards.
        EXPECT_EQ(GLContext::current(), contextAt(c.currentAtDelete)) << "the thread's own context is back";
    }
}

TEST_F(GLNameTest, ATextureLetGoInAnotherGroupIsDeletedInItsOwn)
{
    // Each group numbers its textures from 1: a delete in the wrong group would hit that group's texture.
    ASSERT_TRUE(m_maker->makeCurrent().ok());
    auto mine = GLTextureName::generate();
    glBindTexture(GL_TEXTURE_2D, mine.get());
    ASSERT_TRUE(m_otherGroup->makeCurrent().ok());
    auto theirs = GLTextureName::generate();
    glBindTexture(GL_TEXTURE_2D, theirs.get());
    // Both groups hand out the same first number, so deleting in the wrong group would remove the
    // other group's texture.
    ASSERT_EQ(mine.get(), theirs.get());
    const GLuint name = mine.get();

    mine.reset();
    // Released while the other group is current, the other group's texture of the same number
    // survives.
    EXPECT_TRUE(glIsTexture(name));
    ASSERT_TRUE(m_maker->makeCurrent().ok());
    // The maker's group no longer has the name.
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(GLNameTest, AContextCurrentOnAnotherThreadDeletesThroughItsExecutor)
{
    // Counts the times the executor is called.
    int executorRuns = 0;
    // The executor stands for the thread the context stays current on.
    m_maker->setExecutor([&](const std::function<void()>& work) {
        ++executorRuns;
        std::thread([&] {
            ASSERT_TRUE(m_maker->makeCurrent().ok());
            work();
            GLContext::clearCurrent();
        }).join();
    });
    ASSERT_TRUE(m_maker->makeCurrent().ok());
    auto counted = CountedShared::generate();
    auto texture = GLTextureName::generate();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    const GLuint name = texture.get();
    GLContext::clearCurrent();

    counted.reset();
    texture.reset();
    // With nothing current on this thread, each of the two resets goes through the maker's
    // executor once.
    EXPECT_EQ(executorRuns, 2);
    ASSERT_EQ(s_deletions.size(), 1u);
    EXPECT_EQ(s_deletions[0].current, m_maker.get());
    // The work ran on the executor's thread, and this thread is still left with no context.
    EXPECT_EQ(GLContext::current(), nullptr);
    ASSERT_TRUE(m_maker->makeCurrent().ok());
    EXPECT_FALSE(glIsTexture(name));
}

// Once the only member of a group is destroyed, neither kind of holder calls destroy for its name.
TEST_F(GLNameTest, ANameWhoseContextOrGroupHasGoneIsNotDeletedAgain)
{
    ASSERT_TRUE(m_otherGroup->makeCurrent().ok());
    auto framebuffer = CountedPerContext::generate();
    auto texture = CountedShared::generate();
    GLContext::clearCurrent();
    m_otherGroup.reset();   // the only member of its group

    framebuffer.reset();
    texture.reset();
    EXPECT_TRUE(s_deletions.empty());
}

}
