#pragma once

#include <map>
#include <optional>
#include <string>

namespace qf::foundation {

// The device's current IP address text, from the interface list.
class GetIPAddress {
 public:
  GetIPAddress() = delete;
  // The first address among the tunnel, Wi-Fi and cellular interfaces
  // (IPv4 before IPv6 when preferred, else the other way), then "en1"; else "0.0.0.0".
  static std::string getIPAddress(bool preferIPv4);
  // "<interface>/ipv4" or "<interface>/ipv6" to the address; nothing when empty.
  static std::optional<std::map<std::string, std::string>> getIPAddresses();
};

}  // namespace qf::foundation
