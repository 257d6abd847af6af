#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf::platform {

// What the client may ask about the phone it runs on. On Linux the hardware
// facts are those of a chosen phone model; the network interfaces, the boot
// time and the time zone are the machine's own unless a test sets them.
class Device {
 public:
  struct Screen {
    double width = 375;   // points
    double height = 667;  // points
    double scale = 2;
  };
  // The phone screens the pages are laid out for; the oldest, 480 points
  // high, still gets its own layouts in a few places.
  enum class ScreenSize { Tiny320x480, Small320x568, Medium375x667, Large414x736 };
  // Phones and tablets lay some things out apart (action sheets as popovers).
  enum class Idiom { Phone, Pad };

  struct NetworkInterface {
    std::string name;     // "en0", "pdp_ip0", "lo"...
    int family = 4;       // 4 or 6
    std::string address;  // standard text form
    bool operator==(const NetworkInterface&) const = default;
  };

  static Device& current();
  // Puts the shared device back to its built-in state (tests).
  static void resetCurrent();

  Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  Device& operator=(Device&& other) noexcept;

  // Settable facts; set them before the code under test reads them.
  std::string modelIdentifier = "iPhone9,1";  // the hardware model ("hw.machine")
  std::string systemName = "iOS";
  std::string systemVersion = "10.3.3";
  Screen screen;
  std::string timeZoneId;            // IANA name; the machine's own by default
  std::string localeId = "zh_CN";
  std::vector<std::string> preferredLanguages{"zh-Hans-CN"};
  std::optional<int64_t> bootTime;   // seconds since the epoch; the machine's own by default
  bool biometrics = false;           // fingerprint login stays switched off
  std::string carrierNetworkCode;    // empty: no SIM
  std::string wifiName;              // empty: not on Wi-Fi or not readable
  Idiom idiom = Idiom::Phone;

  // Picks one of the phone screens together with a model of that size.
  void selectScreen(ScreenSize size);

  // Up interfaces carrying an IPv4 or IPv6 address: the machine's own
  // (getifaddrs) unless a list was injected.
  std::vector<NetworkInterface> interfaces() const;
  void setInterfaces(std::optional<std::vector<NetworkInterface>> injected);

  // A random identifier kept in the sandbox, the same for every start until
  // the sandbox is wiped (the phone's per-vendor identifier). Settable.
  std::string vendorIdentifier() const;
  void setVendorIdentifier(std::string identifier);

 private:
  mutable std::mutex mutex_;
  std::optional<std::vector<NetworkInterface>> injected_;
  mutable std::string vendorIdentifier_;
};

}  // namespace qf::platform
