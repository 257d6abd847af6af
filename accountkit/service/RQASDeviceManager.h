#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::accountkit {

struct RQASInterfaceAddress {
  std::string name;
  int family = 4;  // 4 or 6
  std::string address;
};

// Who and where the device is, as the account service sees it.
class RQASDeviceManager {
 public:
  using AddressMap = std::map<std::string, std::string>;

  // "<interface>/ipv4" or "/ipv6" to the address; the last address of an
  // interface and family wins. None when empty.
  static std::optional<AddressMap> getIPAddresses();
  static std::optional<AddressMap> addressMapFrom(const std::vector<RQASInterfaceAddress>& interfaces);
  // VPN, then Wi-Fi, then cellular; "0.0.0.0" when none of their keys is
  // present (interface names of other platforms never match).
  static std::string getIPAddress(bool preferIPv4);
  static std::string ipAddressFrom(const std::optional<AddressMap>& addresses, bool preferIPv4);

  static std::string getQuorDeviceUUID();
  static std::string getDeviceSpecificModel();
  static std::string modelNameFor(std::string_view machine, double screenWidth);
  static int getDevicePlatform();
  static int modelClassFor(std::string_view machine, double screenWidth);
  static bool systemSupportedTouchID();
  static std::string currentLanguage();
  static std::string getSysInfoByName(std::string_view name);

  static std::string getDeviceSystemInfo();
  static bool isRetina();
  static std::string getDeviceResolution();
  static std::string getResolution();
  static bool is64bit();
  static bool is32bit();
  static std::string getCTCarrierNetWorkCode();
  static std::string getCTCarrierName(std::string_view networkCode);
  static bool isRoaming();
  static std::string getCurrentWiFiSSID();
};

// Lower-case hex MD5 of the text's UTF-8 bytes up to the first NUL.
std::string RQAS_md5(std::string_view text);

}  // namespace qf::accountkit
