/*
 * Checks how the default notification centre picks observers for a post, in what order it calls
 * them, and what ends an observation. The tests register lambdas, post, and at once check what the
 * lambdas recorded, so they rely on post() delivering before it returns. An observation registered
 * without an owner lasts while its token is held; one registered with an owner lasts as long as
 * that owner, even if the token is thrown away. The two checks for zero observers need a centre
 * that holds no entries from elsewhere.
 */
#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

class NotificationCenterTest : public testing::RuntimeFixture {
 protected:
  // Looks the centre up at each call instead of storing a reference, so a test that calls
  // restart() does not keep using the earlier one.
  NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
  int senderA = 0, senderB = 0;
  std::vector<std::string> heard;
  auto byName = center().addObserver("login", nullptr, [&](const Notification& n) { heard.push_back("name:" + n.name); });
  auto bySender = center().addObserver("login", &senderA, [&](const Notification&) { heard.push_back("senderA"); });
  // An empty name matches any name and a null sender any sender, so this observer hears both login
  // and logout.
  auto any = center().addObserver("", nullptr, [&](const Notification& n) { heard.push_back("any:" + n.name); });

  // Both ints hold 0, so only their addresses can tell the senders apart; bySender must stay
  // silent here.
  center().post("login", {}, nullptr, &senderB);
  EXPECT_EQ(heard, (std::vector<std::string>{"name:login", "any:login"}));

  heard.clear();
  center().post("login", {}, nullptr, &senderA);
  EXPECT_EQ(heard, (std::vector<std::string>{"name:login", "senderA", "any:login"}));

  heard.clear();
  center().post("logout");
  EXPECT_EQ(heard, (std::vector<std::string>{"any:logout"}));
}

TEST_F(NotificationCenterTest, CarriesObjectAndUserInfo) {
  std::string user;
  int index = -1;
  auto token = center().addObserver("selectIndex", nullptr, [&](const Notification& n) {
    // The pointer form of any_cast yields null on another type instead of throwing; user would
    // then stay empty and fail the check below.
    if (auto* text = std::any_cast<std::string>(&n.object)) user = *text;
    index = n.userInfo.value("index", -1);
  });
  center().post("selectIndex", std::string("u1"), {{"index", 2}});
  EXPECT_EQ(user, "u1");
  EXPECT_EQ(index, 2);
}

TEST_F(NotificationCenterTest, DroppedTokenOrRemovalStopsDelivery) {
  int calls = 0;
  auto kept = center().addObserver("tick", nullptr, [&](const Notification&) { ++calls; });
  {
    // Its token dies at the closing brace. Adding 100 makes a stray delivery plain: calls would be
    // 101, not 1.
    auto dropped = center().addObserver("tick", nullptr, [&](const Notification&) { calls += 100; });
  }
  center().post("tick");
  EXPECT_EQ(calls, 1);

  // The token is still held here, so it is the explicit removal that ends delivery.
  center().removeObserver(kept);
  center().post("tick");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(center().observerCount(), 0u);
}

struct ObservingPage {
  std::vector<std::string> heard;
};

TEST_F(NotificationCenterTest, ObserverOfFreedOwnerIsNeverCalled) {
  auto page = std::make_shared<ObservingPage>();
  std::weak_ptr<ObservingPage> watch = page;
  int calls = 0;
  // The token is not kept: the observation lives with its owner.
  center().addObserver(page, "logout", nullptr, [&](ObservingPage& p, const Notification& n) {
    // The owner comes in as a parameter. A lambda holding its own copy of the shared pointer would
    // keep the page alive, and watch would never expire.
    ++calls;
    p.heard.push_back(n.name);
  });

  center().post("logout");
  EXPECT_EQ(page->heard, std::vector<std::string>{"logout"});

  page.reset();
  ASSERT_TRUE(watch.expired());
  center().post("logout");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(center().observerCount(), 0u);
}

struct SelfObservingPage : std::enable_shared_from_this<SelfObservingPage> {
  int calls = 0;
  // Call only once a shared_ptr owns the object; before that, weak_from_this() is empty and there
  // is no owner to observe for.
  void start() {
    NotificationCenter::defaultCenter().addObserver(weak_from_this(), "login", nullptr,
                                                    [](SelfObservingPage& self, const Notification&) { ++self.calls; });
  }
};

TEST_F(NotificationCenterTest, OwnerObservationCanBeRemovedWithItsToken) {
  auto page = std::make_shared<SelfObservingPage>();
  page->start();
  center().post("login");
  EXPECT_EQ(page->calls, 1);

  auto other = std::make_shared<ObservingPage>();
  auto token = center().addObserver(other, "login", nullptr, [](ObservingPage& p, const Notification&) { p.heard.push_back("x"); });
  center().removeObserver(token);
  center().post("login");
  EXPECT_TRUE(other->heard.empty());
  // One call from each login post: removing the other page's token leaves this observation alone.
  EXPECT_EQ(page->calls, 2);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringPostIsNotCalledAfterwards) {
  std::vector<std::string> heard;
  // Declared ahead of the first observer, which captures it by reference and reads it only during
  // the post, when it has been assigned.
  std::shared_ptr<ObserverToken> second;
  auto first = center().addObserver("close", nullptr, [&](const Notification&) {
    heard.push_back("first");
    center().removeObserver(second);
    // A post from inside an observer is delivered at once.
    center().post("nested");
  });
  second = center().addObserver("close", nullptr, [&](const Notification&) { heard.push_back("second"); });
  auto nested = center().addObserver("nested", nullptr, [&](const Notification&) { heard.push_back("nested"); });

  center().post("close");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "nested"}));
}

TEST_F(NotificationCenterTest, FailingObserverDoesNotStopTheOthers) {
  int calls = 0;
  // Registered first, so it throws before the other observer has had its turn.
  auto failing = center().addObserver("x", nullptr, [](const Notification&) { throw std::runtime_error("boom"); });
  auto other = center().addObserver("x", nullptr, [&](const Notification&) { ++calls; });
  EXPECT_NO_THROW(center().post("x"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(hasReport("a notification observer of \"x\" failed: boom"));
}

TEST_F(NotificationCenterTest, RestartForgetsObserversOfThePreviousProcess) {
  int calls = 0;
  // The token stays held across the restart, so a count of 0 cannot come from a released token.
  auto token = center().addObserver("x", nullptr, [&](const Notification&) { ++calls; });
  restart();
  NotificationCenter::defaultCenter().post("x");
  EXPECT_EQ(calls, 0);
  token.reset();  // releasing a token of the old centre is harmless
}

}  // namespace
}  // namespace qf::platform
