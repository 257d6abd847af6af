/*
 * Answers questions about the device: its network address, a lasting identifier, its model, its
 * screen size, and fixed values for what it does not read. The address, model name and model class
 * each come in two halves: a getter that reads the current device, and a function that maps
 * whatever reading it is passed and so can be run on made-up input. The identifier is looked up in
 * user defaults, then in a keychain item, and is generated when neither has one.
 */
#include "accountkit/service/RQASDeviceManager.h"

#include <cstdio>

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASKeychainItemWrapper.h"
#include "accountkit/service/RQASSettingManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/biometrics/Authenticator.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Device.h"

namespace qf::accountkit {
namespace {

constexpr const char* kUUIDDefaultsKey = "QUORUUID";
constexpr const char* kUUIDItemIdentifier = "UUID";
constexpr const char* kUUIDItemService = "QUOR_IPHONE_CLIENT_UUID";

// substr stops at the end of s, so a text shorter than the prefix compares unequal instead of
// being read past its end.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (startsWith(s, p)) return true;
  return false;
}

// Accepts exactly "x86_64", or a text ending in "86" such as "i386". The size test has to come
// first, because size() - 2 would wrap around for a shorter text and make substr throw.
bool isSimulator(std::string_view m) { return m == "x86_64" || (m.size() >= 2 && m.substr(m.size() - 2) == "86"); }

// Makes a random version 4 UUID in the 8-4-4-4-12 layout, or "" when the generator does not
// deliver 16 bytes.
std::string newUUID() {
  auto bytes = platform::crypto::randomBytes(16);
  if (bytes.size() != 16) return "";
  // The high four bits of byte 6 hold the version and the high two bits of byte 8 the variant, so
  // 0xAB becomes 0x4B here and 0xFF becomes 0xBF on the next line. The other 122 bits stay random.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string hex = platform::crypto::toHex(bytes, true);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20);
}

}  // namespace

// Family 4 on "en0" is filed under "en0/ipv4", so both families of an interface can stand side by
// side. Other families are skipped, and a list holding nothing else gives none, just like an empty
// list.
std::optional<RQASDeviceManager::AddressMap> RQASDeviceManager::addressMapFrom(
    const std::vector<RQASInterfaceAddress>& interfaces) {
  AddressMap map;
  for (const auto& i : interfaces) {
    if (i.family != 4 && i.family != 6) continue;
    map[i.name + (i.family == 4 ? "/ipv4" : "/ipv6")] = i.address;
  }
  if (map.empty()) return std::nullopt;
  return map;
}

std::optional<RQASDeviceManager::AddressMap> RQASDeviceManager::getIPAddresses() {
  std::vector<RQASInterfaceAddress> list;
  for (const auto& i : platform::Device::current().interfaces())
    list.push_back({i.name, i.family, i.address});
  return addressMapFrom(list);
}

// preferIPv4 swaps the families within an interface but leaves the interface order alone: with
// only "utun0/ipv6" and "en0/ipv4" present, the utun0 address is returned for either setting.
std::string RQASDeviceManager::ipAddressFrom(const std::optional<AddressMap>& addresses, bool preferIPv4) {
  static const char* const kV4First[] = {"utun0/ipv4", "utun0/ipv6", "en0/ipv4", "en0/ipv6", "pdp_ip0/ipv4", "pdp_ip0/ipv6"};
  static const char* const kV6First[] = {"utun0/ipv6", "utun0/ipv4", "en0/ipv6", "en0/ipv4", "pdp_ip0/ipv6", "pdp_ip0/ipv4"};
  if (!addresses) return "0.0.0.0";
  for (const char* key : preferIPv4 ? kV4First : kV6First) {
    auto it = addresses->find(key);
    if (it != addresses->end()) return it->second;
  }
  return "0.0.0.0";
}

std::string RQASDeviceManager::getIPAddress(bool preferIPv4) { return ipAddressFrom(getIPAddresses(), preferIPv4); }

// A non-blank value in user defaults wins without the keychain being touched. A freshly generated
// value is written to both stores, while one found in the keychain item is returned as it is.
std::string RQASDeviceManager::getQuorDeviceUUID() {
  auto stored = RQASSettingManager::getStringValueFromUserDefaults(kUUIDDefaultsKey);
  if (!RQAS_isBlankString(stored)) return *stored;
  RQASKeychainItemWrapper item(kUUIDItemIdentifier, std::nullopt);
  std::string uuid = item.objectForKey(kRQASValueData).value_or("");
  if (uuid.empty()) {
    uuid = newUUID();
    item.setObject(std::string(kUUIDItemService), kRQASAttrService);
    item.setObject(uuid, kRQASValueData);
    RQASSettingManager::saveStringValueToUserDefaults(uuid, kUUIDDefaultsKey);
  }
  if (RQAS_isBlankString(uuid)) return RQASSettingManager::getStringValueFromUserDefaults(kUUIDDefaultsKey).value_or("");
  return uuid;
}

// The first match wins, so narrow tests must stay above wide ones: the bare "iPhone5" in the 5c
// line would also catch "iPhone5,1" if it came before the iPhone_5 line. An identifier that no
// line matches, such as "iPhone9,1", gives "".
std::string RQASDeviceManager::modelNameFor(std::string_view m, double screenWidth) {
  if (m == "iFPGA") return "";
  if (m == "iPhone1,1") return "iPhone_2G";
  if (m == "iPhone1,2") return "iPhone_3G";
  if (startsWith(m, "iPhone2")) return "iPhone_3GS";
  if (startsWith(m, "iPhone3")) return "iPhone_4";
  if (startsWith(m, "iPhone4")) return "iPhone_4S";
  if (startsWithAny(m, {"iPhone5,1", "iPhone5,2"})) return "iPhone_5";
  if (startsWithAny(m, {"iPhone5,3", "iPhone5,4", "iPhone5"})) return "iPhone_5c";
  if (startsWith(m, "iPhone6")) return "iPhone_5S";
  if (startsWith(m, "iPhone7,1")) return "iPhone_6Plus";
  if (startsWith(m, "iPhone7,2")) return "iPhone_6";
  if (startsWith(m, "iPhone8,1")) return "iPhone_6S";
  if (startsWith(m, "iPhone8,2")) return "iPhone_6SPlus";
  if (startsWith(m, "iPod1")) return "iPod Touch_1G";
  if (startsWith(m, "iPod2")) return "iPod Touch_2G";
  if (startsWith(m, "iPod3")) return "iPod Touch_3G";
  if (startsWith(m, "iPod4")) return "iPod Touch_4G";
  if (startsWith(m, "iPod5,1")) return "iPod Touch_5G";
  if (startsWith(m, "iPod7,1")) return "iPod Touch_6G";
  if (startsWith(m, "iPad1")) return "iPad_1";
  if (startsWithAny(m, {"iPad2,2", "iPad2,3", "iPad2,4", "iPad2,1"})) return "iPad_2";
  if (startsWithAny(m, {"iPad2,5", "iPad2,6", "iPad2,7"})) return "iPad_mini";
  if (startsWithAny(m, {"iPad3,1", "iPad3,2", "iPad3,3"})) return "iPad_3";
  if (startsWithAny(m, {"iPad3,4", "iPad3,5", "iPad3,6"})) return "iPad_4";
  if (startsWithAny(m, {"iPad4,1", "iPad4,2", "iPad4,3"})) return "iPad_Air";
  if (startsWithAny(m, {"iPad4,4", "iPad4,5", "iPad4,6"})) return "iPad_mini2";
  // A simulator reports the host's processor instead of a model, so the screen width decides
  // between phone and tablet; a width of exactly 768 counts as iPad.
  if (isSimulator(m)) return screenWidth < 768 ? "iPhone_Simulator" : "iPad_Simulator";
  return "";
}

int RQASDeviceManager::modelClassFor(std::string_view m, double screenWidth) {
  if (m == "iFPGA") return 31;
  if (m == "iPhone1,1") return 5;
  if (m == "iPhone1,2") return 6;
  // Searched from top to bottom, with the bare family names last as catch-alls. "iPhone9,1" passes
  // all numbered iPhone entries and ends at "iPhone" with 27; moved to the front, that entry would
  // hide the numbered ones.
  static const std::pair<const char*, int> kPrefixes[] = {
      {"iPhone2", 7},  {"iPhone3", 8},  {"iPhone4", 9},  {"iPhone5", 10}, {"iPhone6", 11}, {"iPhone7", 12},
      {"iPhone8", 13}, {"iPod1", 14},   {"iPod2", 15},   {"iPod3", 16},   {"iPod4", 17},   {"iPod5,1", 18},
      {"iPod7,1", 19}, {"iPad1", 20},   {"iPad2", 21},   {"iPad3", 22},   {"iPad4", 23},   {"AppleTV2", 24},
      {"AppleTV3", 25}, {"iPhone", 27}, {"iPod", 28},    {"iPad", 29},    {"AppleTV", 30}};
  for (const auto& [prefix, value] : kPrefixes)
    if (startsWith(m, prefix)) return value;
  if (isSimulator(m)) return screenWidth < 768 ? 2 : 3;
  return 0;
}

std::string RQASDeviceManager::getDeviceSpecificModel() {
  return modelNameFor(getSysInfoByName("hw.machine"), platform::Device::current().screen.width);
}

int RQASDeviceManager::getDevicePlatform() {
  return modelClassFor(getSysInfoByName("hw.machine"), platform::Device::current().screen.width);
}

// The integer reading stops at the first dot, so "10.3" counts as 10; compared as text, "10" would
// sort below "8". Biometrics are not queried on versions below 8.
bool RQASDeviceManager::systemSupportedTouchID() {
  return RQAS_integerValueOfText(platform::Device::current().systemVersion) >= 8 &&
         platform::biometrics::Authenticator::current()->canEvaluateBiometrics();
}

std::string RQASDeviceManager::currentLanguage() { return RQASUserManager::defaultUserManager().language(); }

std::string RQASDeviceManager::getSysInfoByName(std::string_view name) {
  if (name == "hw.machine") return platform::Device::current().modelIdentifier;
  return "";
}

std::string RQASDeviceManager::getDeviceSystemInfo() { return getSysInfoByName("hw.machine"); }

// The scale is cut to a whole number first, so 1.5 does not count while 2 does.
bool RQASDeviceManager::isRetina() { return static_cast<int>(platform::Device::current().screen.scale) > 1; }

// Pixels with the longer side first, whatever the orientation: 375 by 812 points at scale 3 gives
// "2436*1125".
std::string RQASDeviceManager::getDeviceResolution() {
  const auto& s = platform::Device::current().screen;
  double longer = std::max(s.width, s.height), shorter = std::min(s.width, s.height);
  return std::to_string(static_cast<int>(longer * s.scale)) + "*" + std::to_string(static_cast<int>(shorter * s.scale));
}

// Keeps width before height as the screen reports them, so the same 375 by 812 screen gives
// "1125*2436" here.
std::string RQASDeviceManager::getResolution() {
  const auto& s = platform::Device::current().screen;
  return std::to_string(static_cast<int>(s.width * s.scale)) + "*" + std::to_string(static_cast<int>(s.height * s.scale));
}

// Pointer size describes the running build, not the processor: a 32-bit build on a 64-bit chip
// gives false.
bool RQASDeviceManager::is64bit() { return sizeof(void*) == 8; }
bool RQASDeviceManager::is32bit() { return sizeof(void*) == 4; }

// This platform has no SIM, carrier files or Wi-Fi name to read.
std::string RQASDeviceManager::getCTCarrierNetWorkCode() { return ""; }

std::string RQASDeviceManager::getCTCarrierName(std::string_view code) {
  if (code == "00" || code == "02" || code == "07") return "CMCC";
  if (code == "01" || code == "06") return "CUCC";
  if (code == "03" || code == "05") return "CTCC";
  return "UNKNOW";
}

bool RQASDeviceManager::isRoaming() { return false; }
std::string RQASDeviceManager::getCurrentWiFiSSID() { return ""; }

std::string RQAS_md5(std::string_view text) {
  auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return platform::crypto::md5Hex(text, false);
}

}  // namespace qf::accountkit
