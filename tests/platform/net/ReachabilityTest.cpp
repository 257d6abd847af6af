#include <gtest/gtest.h>

#include <vector>

#include "platform/net/Reachability.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"

namespace qf::platform {
namespace {

using Interfaces = std::vector<Device::NetworkInterface>;

const Device::NetworkInterface kLoopback4{"lo", 4, "127.0.0.1"};
const Device::NetworkInterface kLoopback6{"lo", 6, "::1"};
const Device::NetworkInterface kWired{"eth0", 4, "192.0.2.10"};

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::resetMain(RunLoop::Mode::Virtual); }
  void TearDown() override { Device::current().setInterfaces(std::nullopt); }
};

TEST_F(ReachabilityTest, StatusOfTheInterfaceList) {
  const struct {
    const char* name;
    Interfaces interfaces;
    ReachabilityStatus status;
  } cases[] = {
      {"none", {}, ReachabilityStatus::NotReachable},
      {"loopback only", {kLoopback4, kLoopback6}, ReachabilityStatus::NotReachable},
      {"loopback address on another name", {{"dummy0", 4, "127.0.0.2"}}, ReachabilityStatus::NotReachable},
      {"link-local IPv6 only", {{"eth0", 6, "fe80::1"}}, ReachabilityStatus::NotReachable},
      {"IPv4 network", {kLoopback4, kWired}, ReachabilityStatus::ReachableViaWiFi},
      {"IPv6 network", {{"wlan0", 6, "2001:db8::5"}}, ReachabilityStatus::ReachableViaWiFi},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reachability::statusOf(c.interfaces), c.status) << c.name;
  }
}

TEST_F(ReachabilityTest, FollowsTheInterfacesAndTellsObserversOnTheMainQueue) {
  Device::current().setInterfaces(Interfaces{kLoopback4});
  Reachability reachability;
  reachability.followInterfaces();
  EXPECT_EQ(reachability.status(), ReachabilityStatus::NotReachable);
  std::vector<ReachabilityStatus> seen;
  auto token = reachability.addObserver([&](ReachabilityStatus s) { seen.push_back(s); });

  Device::current().setInterfaces(Interfaces{kLoopback4, kWired});
  reachability.refresh();
  EXPECT_EQ(reachability.status(), ReachabilityStatus::ReachableViaWiFi);
  EXPECT_TRUE(seen.empty());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(seen, std::vector<ReachabilityStatus>{ReachabilityStatus::ReachableViaWiFi});

  Device::current().setInterfaces(Interfaces{kLoopback4});
  reachability.refresh();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<ReachabilityStatus>{ReachabilityStatus::ReachableViaWiFi,
                                                   ReachabilityStatus::NotReachable}));
}

TEST_F(ReachabilityTest, AStatusSetByHandStopsTheFollowing) {
  Device::current().setInterfaces(Interfaces{kWired});
  Reachability reachability;
  reachability.followInterfaces();
  reachability.setStatus(ReachabilityStatus::NotReachable);
  reachability.refresh();
  EXPECT_EQ(reachability.status(), ReachabilityStatus::NotReachable);
  reachability.followInterfaces();
  EXPECT_EQ(reachability.status(), ReachabilityStatus::ReachableViaWiFi);
}

// The shared status is the machine's own from the start: nobody sets it.
TEST_F(ReachabilityTest, TheSharedStatusIsDeterminedAtItsCreation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& [interfaces, status] : {std::pair{Interfaces{kLoopback4, kWired}, ReachabilityStatus::ReachableViaWiFi},
                                           std::pair{Interfaces{kLoopback4}, ReachabilityStatus::NotReachable}}) {
    EXPECT_EXIT(
        {
          Device::current().setInterfaces(interfaces);
          ::_exit(Reachability::shared().status() == status ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace qf::platform
