/*
 * Tests a NotificationCenter that delivers each post synchronously on the posting thread to the
 * matching observers, in the order they were added. An observer gives a name (empty matches every
 * name), a sender pointer (null matches any sender) and a callback, and it is removed by the token
 * addObserver returns. A post carries a string user-info map and, optionally, an std::any of
 * objects that observers read with any_cast. The tests also cover observers removed or added by a
 * callback while a post is running.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace notificationcentertests {

TEST(NotificationCenter, DeliversByNameAndSenderInOrder)
{
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> calls;
    // A null sender matches posts from any object; userInfo values are read with a fallback.
    center.addObserver("SAVE_DELETE_COMPLETED", nullptr, [&](const Notification& n) {
        calls.push_back("any sender " + n.userInfo.at("count").stringOr(""));
    });
    center.addObserver("SAVE_DELETE_COMPLETED", &sender, [&](const Notification& n) {
        EXPECT_EQ(n.object, &sender);
        calls.push_back("from sender");
    });
    // An empty name observes every notification; the "HelpDismissed" observer never runs because
    // nothing posts that name.
    center.addObserver("", nullptr, [&](const Notification& n) { calls.push_back("all: " + n.name); });
    center.addObserver("HelpDismissed", nullptr, [&](const Notification&) { calls.push_back("wrong name"); });

    center.post("SAVE_DELETE_COMPLETED", &sender, {{"count", "3"}});
    center.post("SAVE_DELETE_COMPLETED", &other, {{"count", "4"}});
    // The second post comes from other, so the observer tied to sender is skipped; within each
    // post, calls follow the order of registration.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"any sender 3", "from sender", "all: SAVE_DELETE_COMPLETED", "any sender 4",
                                        "all: SAVE_DELETE_COMPLETED"}));
}

// Records no plist can hold reach every observer as the same objects, not copies of their contents.
TEST(NotificationCenter, HandsOnTheObjectsAPostCarries)
{
    NotificationCenter center;
    auto record = std::make_shared<std::string>("IMG_0001");
    std::vector<const std::string*> seen;
    for (int i = 0; i < 2; ++i)
        center.addObserver("FULL_PREVIEW_IMAGE_SAVED", nullptr, [&](const Notification& n) {
            // any_cast on a pointer returns null when the type differs, instead of throwing, so a
            // mismatch records nullptr.
            const auto* records = std::any_cast<std::vector<std::shared_ptr<std::string>>>(&n.objects);
            seen.push_back(records && records->size() == 1 ? records->front().get() : nullptr);
        });
    center.post("FULL_PREVIEW_IMAGE_SAVED", nullptr, {}, std::vector<std::shared_ptr<std::string>>{record});
    // Both observers saw the record's own address, so the post hands on the shared_ptr targets
    // rather than rebuilding them.
    EXPECT_EQ(seen, (std::vector<const std::string*>{record.get(), record.get()}));
}

TEST(NotificationCenter, ObserversRemovedOrAddedDuringAPost)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token second = 0, third = 0;
    // The callback captures first by reference, and first is assigned before any post, so the
    // callback removes itself with a valid token.
    NotificationCenter::Token first = center.addObserver("n", nullptr, [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(first);    // itself
        center.removeObserver(second);   // one later in the same post
        center.addObserver("n", nullptr, [&](const Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { calls.push_back("second"); });
    third = center.addObserver("n", nullptr, [&](const Notification&) { calls.push_back("third"); });

    center.post("n");
    // second, removed during this post, is skipped; the observer added during this post does not
    // run until the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    center.post("n");
    // added runs after third because it was registered later.
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
    center.removeObserver(third);
    center.removeObserver(third);   // twice is harmless
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    // The default center is shared, so the observer is removed after the join and does not outlive
    // the locals it captures.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::thread::id deliveredOn;
    auto token =
        center.addObserver("threaded", nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center.post("threaded");
    });
    poster.join();
    center.removeObserver(token);
    // join() runs before deliveredOn is read, so the poster thread's write is visible here.
    EXPECT_EQ(deliveredOn, postedOn);
}

}
