/*
 * Checks the simulated device: its screen and model, its network interfaces and its vendor
 * identifier. Most of it goes through the object behind Device::current(), which keeps what a test
 * sets on it until resetCurrent() gives a fresh one. The identifier outlives that object because
 * it is kept in a file in the sandbox's library folder.
 */
#include "platform/runtime/Device.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/runtime/Sandbox.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

using DeviceTest = testing::RuntimeFixture;

TEST_F(DeviceTest, SelectableScreensComeWithAMatchingModel) {
  struct Case {
    Device::ScreenSize size;
    double width, height, scale;
    const char* model;
  };
  for (const auto& c : {Case{Device::ScreenSize::Tiny320x480, 320, 480, 2, "iPhone4,1"},
                        Case{Device::ScreenSize::Small320x568, 320, 568, 2, "iPhone8,4"},
                        Case{Device::ScreenSize::Medium375x667, 375, 667, 2, "iPhone9,1"},
                        Case{Device::ScreenSize::Large414x736, 414, 736, 3, "iPhone9,2"}}) {
    auto& device = Device::current();
    device.selectScreen(c.size);
    // Whole numbers this small are exact as doubles, so plain equality is enough.
    EXPECT_EQ(device.screen.width, c.width);
    EXPECT_EQ(device.screen.height, c.height);
    EXPECT_EQ(device.screen.scale, c.scale);
    EXPECT_EQ(device.modelIdentifier, c.model);
  }
}

TEST_F(DeviceTest, BuiltInFacts) {
  // Reset first, so that the built-in values are read and not something set on the shared object
  // earlier.
  Device::resetCurrent();
  const auto& device = Device::current();
  EXPECT_EQ(device.modelIdentifier, "iPhone9,1");
  EXPECT_EQ(device.screen.width, 375);
  EXPECT_EQ(device.localeId, "zh_CN");
  EXPECT_FALSE(device.biometrics);
  EXPECT_FALSE(device.timeZoneId.empty());
}

TEST_F(DeviceTest, InjectedInterfacesReplaceTheMachinesOwn) {
  auto& device = Device::current();
  std::vector<Device::NetworkInterface> list{{"pdp_ip0", 4, "10.1.2.3"}, {"en0", 6, "fe80::1"}};
  device.setInterfaces(list);
  EXPECT_EQ(device.interfaces(), list);

  // With nullopt the injected list is gone. What the machine has is unknown, so the loop checks
  // only the form of each entry and also passes when there are none.
  device.setInterfaces(std::nullopt);
  for (const auto& entry : device.interfaces()) {
    EXPECT_FALSE(entry.name.empty());
    EXPECT_TRUE(entry.family == 4 || entry.family == 6);
    EXPECT_FALSE(entry.address.empty());
  }
}

// A plain TEST, as it needs a runtime with real interfaces switched on, which it builds itself.
// The runtime must stay in scope while the list is read.
TEST(DeviceRealInterfacesTest, LoopbackIsListed) {
  testing::ScopedRuntime::Options options;
  options.realInterfaces = true;
  testing::ScopedRuntime runtime(options);
  auto list = Device::current().interfaces();
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& i) { return i.address == "127.0.0.1"; }));
}

TEST_F(DeviceTest, VendorIdentifierIsStableUntilTheSandboxIsWiped) {
  // The umask belongs to the whole process, so it is put back right after the call that creates
  // the file. Under 022 a file created with 0666 would end as 0644 and a folder created with 0777
  // as 0755, which the checks below would catch.
  const mode_t previousMask = ::umask(022);
  auto first = Device::current().vendorIdentifier();
  ::umask(previousMask);
  // Under a common umask, the owner's alone all the same.
  struct stat st {};
  ASSERT_EQ(::stat((Sandbox::shared().library() / "vendor_identifier").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Sandbox::shared().library().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // An ASSERT, since the next line indexes into the string. Position 14 opens the third group: 8
  // digits, a dash, 4 digits and a dash come before it.
  ASSERT_EQ(first.size(), 36u);
  EXPECT_EQ(first[14], '4');  // a version-4 UUID
  EXPECT_TRUE(std::none_of(first.begin(), first.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }));

  restart();
  Device::resetCurrent();  // even a fresh device object reads it back
  EXPECT_EQ(Device::current().vendorIdentifier(), first);

  // Both steps count: the stored file goes, and so does the device object that has already handed
  // out the identifier.
  std::filesystem::remove_all(Sandbox::shared().library());
  Device::resetCurrent();
  EXPECT_NE(Device::current().vendorIdentifier(), first);
}

}  // namespace
}  // namespace qf::platform
