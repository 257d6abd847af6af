/*
 * Checks the way from a freshly set up Environment to the request built from it. Each test calls
 * setUp with a boot time in seconds, a device name and an OS version, and two of them then hand
 * the record to build::environmentRequest and read the protobuf fields and properties that come
 * out. The first test covers the boot time rule, which depends on the "bootuptime" value kept in
 * UserDefaults between launches. The other two compare a sparsely filled record with a richly
 * filled one, so that both the present and the left-out fields are pinned. Network status and
 * region are process-wide values and are set before setUp.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/runtime/UserDefaults.h"
#include "tests/tracker/RecordTestUtil.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/ConUtil.h"
#include "tracker/Environment.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgBuild.h"

namespace qf::tracker::testing {
namespace {

using ::testing::ElementsAre;

class EnvironmentTest : public TrackerFixture {
 protected:
  platform::UserDefaults defaults_{""};
};

TEST_F(EnvironmentTest, BootTimeDecidesFirstLaunchAndStartId) {
  // The boot time arrives in seconds, while the stored value and the results are in milliseconds.
  // An empty storedAfter means that setUp must leave the key absent.
  struct Case {
    const char* name;
    std::optional<int64_t> stored;
    std::optional<int64_t> bootSeconds;
    bool firstLaunch;
    int64_t bootMs;
    std::optional<int64_t> storedAfter;
  };
  // A boot counts as new only when the reading is more than 3000 ms above the stored value: 1003 s
  // gives 1'003'000 - 1'000'000 = 3000 and keeps the old time, 1004 s gives 4000 and replaces it.
  // A reading below the stored value changes nothing.
  const Case cases[] = {
      {"nothing stored", std::nullopt, 1000, true, 1'000'000, 1'000'000},
      {"same boot, reading 2 s later", 1'000'000, 1002, false, 1'000'000, 1'000'000},
      {"exactly 3000 ms later", 1'000'000, 1003, false, 1'000'000, 1'000'000},
      {"a reboot", 1'000'000, 1004, true, 1'004'000, 1'004'000},
      {"stored value larger", 2'000'000, 1000, false, 2'000'000, 2'000'000},
      {"query failed, nothing stored", std::nullopt, std::nullopt, false, 0, std::nullopt},
      {"query failed, value stored", 5'000, std::nullopt, false, 5'000, 5'000},
  };
  const std::string auid = getAuid();
  for (const auto& c : cases) {
    // A store of its own for each row, since setUp writes to it and the next row must not start
    // from that value.
    platform::UserDefaults defaults("");
    if (c.stored) defaults.setInteger("bootuptime", *c.stored);
    Environment env;
    env.setUp({c.bootSeconds, "iPhone", "10.3.3"}, defaults);
    EXPECT_EQ(env.isFirstLaunch, c.firstLaunch) << c.name;
    EXPECT_EQ(env.bootup.time, c.bootMs) << c.name;
    // The start id joins the install id and the boot time in milliseconds, so it stays the same
    // across launches within one boot. With no reading and nothing stored it ends in "_0".
    EXPECT_EQ(env.bootup.id, auid + "_" + std::to_string(c.bootMs)) << c.name;
    EXPECT_EQ(kitStartId(), env.bootup.id) << c.name;
    EXPECT_EQ(defaults.integerForKey("bootuptime"), c.storedAfter) << c.name;
  }
  EXPECT_TRUE(logged("Can't use sysctl"));
  EXPECT_TRUE(logged("boot up time:1000000"));
}

TEST_F(EnvironmentTest, ThisAppsRequest) {
  ConUtil::sharedConUtil().setNwStatus(0);
  setKitRegion("CN");
  Environment env;
  env.setUp({1'700'000'000, "iPhone", "10.3.3"}, defaults_);
  msg::EnvironmentRequest r;
  build::environmentRequest(env, &r);

  const std::string auid = getAuid();
  EXPECT_TRUE(std::regex_match(auid, std::regex("[0-9A-F]{32}")));
  EXPECT_EQ(r.start_id(), auid + "_1700000000000");
  EXPECT_EQ(r.current_time(), static_cast<uint64_t>(env.timestamp));
  EXPECT_EQ(r.start_time(), 1'700'000'000'000u);
  EXPECT_EQ(r.hardware_type(), "iPhone");
  EXPECT_EQ(r.product_model(), "iPhone");
  EXPECT_EQ(r.os_type(), "iOS");
  EXPECT_TRUE(r.has_is_root());
  EXPECT_FALSE(r.is_root());
  ASSERT_TRUE(r.has_os_version());
  EXPECT_EQ(r.os_version().version(), "10.3.3");
  // The version given to setUp travels as one string, so the numeric parts stay unset. The kernel
  // version in the next test is the opposite case.
  EXPECT_FALSE(r.os_version().has_major());
  EXPECT_EQ(r.network_type(), "MOBILE");
  // This is 2^32 - 1, the value -1 takes in an unsigned 32-bit field.
  EXPECT_EQ(r.battery_status(), 4294967295u);
  ASSERT_EQ(r.cards_size(), 1);
  EXPECT_EQ(r.cards(0).imei(), auid);
  EXPECT_FALSE(r.cards(0).has_number());
  EXPECT_EQ(r.cards(0).props_size(), 0);
  // Presence is tested, not content: a field set to an empty string would fail here too.
  for (bool present : {r.has_product_vendor(), r.has_build_version(), r.has_hardware_version(), r.has_mac_address(),
                       r.has_cp_version(), r.has_kernel_version(), r.has_ui_version(), r.has_ip_address(),
                       r.has_band_width(), r.has_location(), r.has_device_id()}) {
    EXPECT_FALSE(present);
  }
  // ElementsAre fixes order and count as well as names. Hardware values that were not filled in
  // yield no property, but battery_charging and app_info are sent regardless.
  EXPECT_THAT(propKeys(r), ElementsAre("battery_charging", "app_info", "olvan_version", "olvan_sessionId",
                                       "olvan_area", "olvan_domain", "olvan_Region"));
  EXPECT_EQ(propValue(r, "battery_charging"), "false");
  EXPECT_EQ(propValue(r, "app_info"), "");
  EXPECT_EQ(propValue(r, "olvan_Region"), "CN");
}

TEST_F(EnvironmentTest, FilledRecordKeyNames) {
  Environment env;
  env.setUp({1, "iPad", "9"}, defaults_);
  // These fields are overwritten after setUp, so the request must read them from the record when
  // it is built.
  env.network.activeNetType = 7;
  env.os.kernelVersion.setVersion(4, 1, 0, "x");
  auto& hw = env.hardware;
  hw.cpu.archit = "arm64";
  hw.cpu.coreNum = 6;
  hw.cpu.maxfreq = "2000";
  // The position in the list becomes the number in the key, and the two empty strings of each
  // entry yield no property.
  hw.screen = {{"750", "1334", "", ""}, {"640", "960", "", ""}};
  hw.storage.memory.capacity = "2048";
  hw.storage.innerStorage.capacity = "64";
  hw.storage.innerStorage.totalUsed = "32";
  Environment::InnerStorage ext;
  ext.capacity = "128";
  ext.totalUsed = "1";
  hw.storage.extStorage = {ext};
  hw.camera = {{"back", "", "", "1200"}};
  hw.battery.temperature = "30";
  hw.battery.charging = true;
  env.phone.cards[0].fimei = "F1";

  msg::EnvironmentRequest r;
  build::environmentRequest(env, &r);
  EXPECT_EQ(r.network_type(), "UNKNOWN");
  EXPECT_EQ(r.kernel_version().major(), 4u);
  EXPECT_EQ(r.kernel_version().build(), "x");
  EXPECT_FALSE(r.kernel_version().has_version());
  EXPECT_EQ(r.cards(0).props(0).key(), "fimei");
  EXPECT_THAT(propKeys(r),
              ElementsAre("cpu_version", "cpu_cores", "cpu_maxFrequency", "screen_0_widthPixel", "screen_0_heightPixel",
                          "screen_1_widthPixel", "screen_1_heightPixel", "memory_capacity", "InnerStorage_capacit",
                          "InnerStorage_totalUsed", "externalStorage_0_capacity", "externalStorage_0totalUsed",
                          "camera_0_Loc", "camera_0_Pixel", "battery_temperature", "battery_charging", "app_info",
                          "olvan_version", "olvan_sessionId", "olvan_area", "olvan_domain", "olvan_Region"));
  // Index 1 is cpu_cores, which travels as a number in intvalue and leaves the text value unset.
  EXPECT_EQ(r.props(1).intvalue(), 6u);
  EXPECT_FALSE(r.props(1).has_value());
  // The builder appends the unit to the bare text in the record: "2000" becomes "2000KHz".
  EXPECT_EQ(propValue(r, "cpu_maxFrequency"), "2000KHz");
  EXPECT_EQ(propValue(r, "externalStorage_0totalUsed"), "1KB");
  EXPECT_EQ(propValue(r, "camera_0_Pixel"), "1200WPixel");
  EXPECT_EQ(propValue(r, "battery_charging"), "true");
}

}  // namespace
}  // namespace qf::tracker::testing
