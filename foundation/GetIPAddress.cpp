/*
 * Flattens the device's interface list into a map keyed by name and family, then probes that map
 * in a fixed order to pick one address. Each call rebuilds the map, so nothing is cached here.
 */
#include "foundation/GetIPAddress.h"

#include <array>

#include "platform/runtime/Device.h"

namespace qf::foundation {

std::optional<std::map<std::string, std::string>> GetIPAddress::getIPAddresses() {
  std::map<std::string, std::string> addresses;
  for (const auto& item : platform::Device::current().interfaces()) {
    if (item.address.empty() || (item.family != 4 && item.family != 6)) continue;
    // A later address of the same interface and family wins.
    addresses[item.name + (item.family == 4 ? "/ipv4" : "/ipv6")] = item.address;
  }
  if (addresses.empty()) return std::nullopt;
  return addresses;
}

std::string GetIPAddress::getIPAddress(bool preferIPv4) {
  static constexpr std::array<const char*, 3> kInterfaces{"utun0", "en0", "pdp_ip0"};
  auto addresses = getIPAddresses();
  if (!addresses) return "0.0.0.0";
  const char* first = preferIPv4 ? "/ipv4" : "/ipv6";
  const char* second = preferIPv4 ? "/ipv6" : "/ipv4";
  for (const char* name : kInterfaces) {
    // Family is the inner loop, so interface order outranks it: with preferIPv4, a utun0 that has
    // only IPv6 still beats en0's IPv4.
    for (const char* family : {first, second}) {
      auto it = addresses->find(std::string(name) + family);
      if (it != addresses->end() && !it->second.empty()) return it->second;
    }
  }
  // Unlike the interfaces above, en1 is looked up in the preferred family alone.
  auto it = addresses->find(std::string("en1") + first);
  if (it != addresses->end() && !it->second.empty()) return it->second;
  return "0.0.0.0";
}

}  // namespace qf::foundation
