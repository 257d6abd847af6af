/*
 * Pins down how the account kit describes the device: its address, model, carrier, screen and
 * lasting UUID, plus the MD5 helper. The first tests feed tables of inputs to static functions and
 * need no fixture. The screen test changes the current platform device, and the UUID tests work on
 * the user defaults and the secure item store, which RQASDeviceManager reads as well.
 */
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASKeychainItemWrapper.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/support/accountkit/AccountKitFixture.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::accountkit {
namespace {

using test::breakSecureStore;

using Interfaces = std::vector<RQASInterfaceAddress>;

TEST(DeviceIdentityTest, AddressChoiceFollowsTunnelWifiCellular) {
  struct Case {
    const char* name;
    Interfaces interfaces;
    bool preferV4;
    const char* expected;
  } cases[] = {
      {"wifi v4 over cellular", {{"pdp_ip0", 4, "10.0.0.2"}, {"en0", 6, "fe80::1"}, {"en0", 4, "192.168.1.20"}}, true, "192.168.1.20"},
      {"wifi v6 when preferred", {{"en0", 4, "192.168.1.20"}, {"en0", 6, "fe80::1"}}, false, "fe80::1"},
      {"v6-only wifi beats cellular", {{"pdp_ip0", 4, "10.0.0.2"}, {"en0", 6, "fe80::1"}}, true, "fe80::1"},
      {"vpn first", {{"en0", 4, "192.168.1.20"}, {"utun0", 6, "fd00::9"}}, true, "fd00::9"},
      {"cellular last", {{"lo", 4, "127.0.0.1"}, {"pdp_ip0", 6, "2001:db8::2"}}, true, "2001:db8::2"},
      {"last address of a family wins", {{"en0", 4, "192.168.1.20"}, {"en0", 4, "192.168.1.21"}}, true, "192.168.1.21"},
      {"linux names match nothing", {{"eth0", 4, "10.1.1.1"}, {"wlan0", 4, "10.1.1.2"}}, true, "0.0.0.0"},
      {"none", {}, true, "0.0.0.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RQASDeviceManager::ipAddressFrom(RQASDeviceManager::addressMapFrom(c.interfaces), c.preferV4), c.expected)
        << c.name;
  // An empty list gives no map at all, not an empty one; the "none" case above shows that
  // ipAddressFrom accepts that.
  EXPECT_EQ(RQASDeviceManager::addressMapFrom({}), std::nullopt);
}

// The name and the class are looked up separately: "iPhone9,1" has no name but still has class 27.
// The width matters for the simulator machines, where 767 counts as a phone and 768 as an iPad. A
// machine of no known family, such as "Pixel", gets an empty name and class 0.
TEST(DeviceIdentityTest, ModelNamesAndClasses) {
  struct Case {
    const char* machine;
    double width;
    const char* name;
    int modelClass;
  } cases[] = {
      {"iPhone5,3", 320, "iPhone_5c", 10},   {"iPhone7,1", 414, "iPhone_6Plus", 12}, {"iPhone9,1", 375, "", 27},
      {"iPhone5,1", 320, "iPhone_5", 10},    {"iPod5,1", 320, "iPod Touch_5G", 18}, {"iPad1,9", 768, "iPad_1", 20},
      {"iFPGA", 320, "", 31},                {"x86_64", 767, "iPhone_Simulator", 2}, {"x86_64", 768, "iPad_Simulator", 3},
      {"i386", 375, "iPhone_Simulator", 2},  {"Pixel", 375, "", 0},                 {"AppleTV2,1", 375, "", 24},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RQASDeviceManager::modelNameFor(c.machine, c.width), c.name) << c.machine;
    EXPECT_EQ(RQASDeviceManager::modelClassFor(c.machine, c.width), c.modelClass) << c.machine;
  }
}

// The last case passes seven bytes with a zero in the middle and expects the digest of "abc", so
// hashing must stop at the first zero byte. The explicit length is what keeps the bytes after the
// zero in the string.
TEST(DeviceIdentityTest, Md5MatchesRfc1321) {
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const auto& c : cases) EXPECT_EQ(RQAS_md5(c.text), c.digest) << c.text;
}

// Codes must match in full: "0" and "001" are as unknown as an empty code. The spelling "UNKNOW"
// is the value callers get.
TEST(DeviceIdentityTest, CarrierNamesByNetworkCode) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"00", "CMCC"}, {"02", "CMCC"}, {"07", "CMCC"}, {"01", "CUCC"}, {"06", "CUCC"},  {"03", "CTCC"},
               {"05", "CTCC"}, {"04", "UNKNOW"}, {"", "UNKNOW"}, {"0", "UNKNOW"}, {"001", "UNKNOW"}};
  for (const auto& c : cases) EXPECT_EQ(RQASDeviceManager::getCTCarrierName(c.code), c.name) << c.code;
}

class DeviceScreenTest : public qf::testing::RuntimeFixture {};

// Sizes are points times scale, so 375 by 667 at scale 2 is 750 by 1334 pixels.
// getDeviceResolution gives the same answer in both orientations, while getResolution follows the
// current one. Scale 1.5 must not count as retina, though 568 points still become 852 pixels.
TEST_F(DeviceScreenTest, ResolutionsInPixelsAndRetina) {
  struct Case {
    double width, height, scale;
    const char* deviceResolution;  // longer side first
    const char* resolution;        // as the screen reports
    bool retina;
  } cases[] = {
      {375, 667, 2, "1334*750", "750*1334", true},
      {667, 375, 2, "1334*750", "1334*750", true},
      {414, 736, 3, "2208*1242", "1242*2208", true},
      {320, 480, 1, "480*320", "320*480", false},
      {320, 568, 1.5, "852*480", "480*852", false},
  };
  auto& device = platform::Device::current();
  for (const auto& c : cases) {
    device.screen.width = c.width;
    device.screen.height = c.height;
    device.screen.scale = c.scale;
    EXPECT_EQ(RQASDeviceManager::getDeviceResolution(), c.deviceResolution) << c.width << "x" << c.height;
    EXPECT_EQ(RQASDeviceManager::getResolution(), c.resolution) << c.width << "x" << c.height;
    EXPECT_EQ(RQASDeviceManager::isRetina(), c.retina) << c.scale;
  }
}

// Reads the two places a UUID can be kept, without going through RQASDeviceManager, so the tests
// can tell which of them was written.
class DeviceUUIDTest : public qf::testing::RuntimeFixture {
 protected:
  std::optional<std::string> storedDefault() { return platform::UserDefaults::standard().stringForKey("QUORUUID"); }
  std::optional<std::string> storedItem() {
    // A new wrapper for each call, so no value is carried over from one made for an earlier check.
    RQASKeychainItemWrapper item("UUID", std::nullopt);
    return item.objectForKey(kRQASValueData);
  }
};

TEST_F(DeviceUUIDTest, FirstStartStoresOneNewUUIDInBothPlaces) {
  std::string uuid = RQASDeviceManager::getQuorDeviceUUID();
  EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << uuid;
  EXPECT_EQ(storedDefault(), uuid);
  EXPECT_EQ(storedItem(), uuid);
  platform::SecureItem item;
  // Asks the store directly, past the wrapper, to check the identifier the item is filed under.
  EXPECT_EQ(platform::SecureItemStore::shared().copy("QUOR_IPHONE_CLIENT_UUID", "", "", &item), platform::kSecSuccess);
  // A second call must return the stored UUID instead of making another.
  EXPECT_EQ(RQASDeviceManager::getQuorDeviceUUID(), uuid);
}

TEST_F(DeviceUUIDTest, DefaultWinsAndKeychainIsReadEveryTimeWithoutCopy) {
  platform::UserDefaults::standard().setString("QUORUUID", "FROM-DEFAULTS");
  EXPECT_EQ(RQASDeviceManager::getQuorDeviceUUID(), "FROM-DEFAULTS");

  // With the default gone, the next call has to turn to the keychain item.
  platform::UserDefaults::standard().removeObjectForKey("QUORUUID");
  {
    RQASKeychainItemWrapper item("UUID", std::nullopt);
    item.setObject(std::string("QUOR_IPHONE_CLIENT_UUID"), kRQASAttrService);
    item.setObject(std::string("FROM-KEYCHAIN-1"), kRQASValueData);
  }
  EXPECT_EQ(RQASDeviceManager::getQuorDeviceUUID(), "FROM-KEYCHAIN-1");
  // A UUID found in the keychain is not copied into the defaults. If it were, the last check of
  // this test would still see FROM-KEYCHAIN-1.
  EXPECT_EQ(storedDefault(), std::nullopt);
  {
    RQASKeychainItemWrapper item("UUID", std::nullopt);
    // Changes only the value; the service was set when the item was written above.
    item.setObject(std::string("FROM-KEYCHAIN-2"), kRQASValueData);
  }
  EXPECT_EQ(RQASDeviceManager::getQuorDeviceUUID(), "FROM-KEYCHAIN-2");
}

// When the secure store refuses the write, the defaults alone must keep the UUID the same from
// call to call.
TEST_F(DeviceUUIDTest, UnavailableStoreKeepsTheUUIDInDefaults) {
  // A store over a folder that cannot be written refuses every change.
  breakSecureStore(sandboxRoot());
  std::string first = RQASDeviceManager::getQuorDeviceUUID();
  // Accepts a missing item as well as an empty value, since either means nothing was stored.
  EXPECT_EQ(storedItem().value_or(""), "");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(storedDefault(), first);
  // Only the defaults can supply this answer; without them each call would produce a different
  // UUID.
  EXPECT_EQ(RQASDeviceManager::getQuorDeviceUUID(), first);
}

}  // namespace
}  // namespace qf::accountkit
