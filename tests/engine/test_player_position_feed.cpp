#include "engine/PlayerPositionFeed.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(PlayerPositionFeed, EverySubscriberGetsEveryPositionUntilItsSubscriptionEnds)
{
    TPlayerPositionFeed feed;
    std::vector<std::string> got;
    auto note = [&](const char *who) {
        return [&got, who](int64_t p) { got.push_back(who + std::to_string(p)); };
    };
    TPlayerPositionSubscription a = feed.SubscribePositions(note("a"));
    std::optional<TPlayerPositionSubscription> b = feed.SubscribePositions(note("b"));
    feed.Publish(1);
    b.reset();
    feed.Publish(2);
    // A moved subscription is still the one subscription; the moved-from one ends nothing.
    TPlayerPositionSubscription moved = std::move(a);
    a = TPlayerPositionSubscription();
    feed.Publish(3);
    moved.Reset();
    feed.Publish(4);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
}

// A position can make its subscriber go (the host is freed at Exit from inside the loop): a
// subscription ended during a report is not called again, in that report or later.
TEST(PlayerPositionFeed, ASubscriptionEndedDuringAReportIsNotCalledAgain)
{
    TPlayerPositionFeed feed;
    std::vector<std::string> got;
    std::optional<TPlayerPositionSubscription> first, second;
    first = feed.SubscribePositions([&](int64_t p) {
        got.push_back("first" + std::to_string(p));
        second.reset(); // ends a later subscriber of this same report
        first.reset();  // and its own
    });
    second =
        feed.SubscribePositions([&](int64_t p) { got.push_back("second" + std::to_string(p)); });
    feed.Publish(7);
    feed.Publish(8);
    EXPECT_EQ(got, std::vector<std::string>{"first7"});
}

TEST(PlayerPositionFeed, ASubscriptionMayOutliveItsFeed)
{
    TPlayerPositionSubscription left;
    {
        TPlayerPositionFeed feed;
        left = feed.SubscribePositions([](int64_t) {});
    }
    left.Reset(); // nothing to end: the feed is gone
    SUCCEED();
}

} // namespace
} // namespace orvane
