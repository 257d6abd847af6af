/*
 * Builds the process-wide description of a simulated phone and takes the rest from the Linux
 * machine. Construction reads the time zone and boot time once, while the interface list is
 * queried afresh on each call unless one was injected. The vendor identifier is made lazily:
 * memory first, then the sandbox file, then a new random one. One mutex guards the shared instance
 * pointer; another, inside each Device, guards the injected list and the cached identifier.
 */
#include "platform/runtime/Device.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"

namespace qf::platform {

namespace {

std::mutex g_currentMutex;
std::unique_ptr<Device> g_current;

// Tries TZ, then the /etc/localtime link, then /etc/timezone, and settles on UTC. A TZ of
// ":Europe/Paris" gives "Europe/Paris", while ":/etc/localtime" is passed over because a path is
// no zone name.
std::string machineTimeZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string name(tz[0] == ':' ? tz + 1 : tz);
    if (!name.empty() && name.front() != '/') return name;
  }
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    auto text = target.string();
    // In "/usr/share/zoneinfo/Europe/Paris" the marker is found at 11, and skipping its 9
    // characters leaves "Europe/Paris".
    auto pos = text.find("zoneinfo/");
    if (pos != std::string::npos) return text.substr(pos + 9);
  }
  std::ifstream file("/etc/timezone");
  std::string name;
  if (std::getline(file, name) && !name.empty()) return name;
  return "UTC";
}

std::optional<int64_t> machineBootTime() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.rfind("btime ", 0) == 0) {
      // stoll throws on text without digits or out of range; either becomes an unknown boot time.
      try {
        return std::stoll(line.substr(6));
      } catch (...) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

std::string newUuid() {
  auto bytes = crypto::randomBytes(16);
  if (bytes.size() != 16) return {};
  // Stamps the version 4 and variant bits over random ones: 0xff becomes 0x4f here and 0xbf in
  // byte 8, leaving 122 random bits.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
  auto hex = crypto::toHex(bytes, true);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

bool looksLikeUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

Device& Device::current() {
  std::lock_guard lock(g_currentMutex);
  if (!g_current) g_current = std::make_unique<Device>();
  return *g_current;
}

void Device::resetCurrent() {
  std::lock_guard lock(g_currentMutex);
  // Assigning into the existing object keeps its address, so references obtained from current()
  // stay valid across a reset.
  if (g_current) {
    *g_current = Device();
  } else {
    g_current = std::make_unique<Device>();
  }
}

Device::Device() : timeZoneId(machineTimeZone()), bootTime(machineBootTime()) {}

Device& Device::operator=(Device&& other) noexcept {
  // Takes both mutexes without risk of deadlock. A mutex cannot move, so the fields are carried
  // over by hand; a new field left out here would keep its old value through a reset.
  std::scoped_lock lock(mutex_, other.mutex_);
  modelIdentifier = std::move(other.modelIdentifier);
  systemName = std::move(other.systemName);
  systemVersion = std::move(other.systemVersion);
  screen = other.screen;
  timeZoneId = std::move(other.timeZoneId);
  localeId = std::move(other.localeId);
  preferredLanguages = std::move(other.preferredLanguages);
  bootTime = other.bootTime;
  biometrics = other.biometrics;
  carrierNetworkCode = std::move(other.carrierNetworkCode);
  wifiName = std::move(other.wifiName);
  idiom = other.idiom;
  injected_ = std::move(other.injected_);
  vendorIdentifier_ = std::move(other.vendorIdentifier_);
  return *this;
}

void Device::selectScreen(ScreenSize size) {
  switch (size) {
    case ScreenSize::Tiny320x480:
      screen = {320, 480, 2};
      modelIdentifier = "iPhone4,1";
      break;
    case ScreenSize::Small320x568:
      screen = {320, 568, 2};
      modelIdentifier = "iPhone8,4";
      break;
    case ScreenSize::Medium375x667:
      screen = {375, 667, 2};
      modelIdentifier = "iPhone9,1";
      break;
    case ScreenSize::Large414x736:
      screen = {414, 736, 3};
      modelIdentifier = "iPhone9,2";
      break;
  }
}

std::vector<Device::NetworkInterface> Device::interfaces() const {
  {
    // An injected empty list still counts as injected and yields no interfaces; only nullopt falls
    // through to the machine.
    std::lock_guard lock(mutex_);
    if (injected_) return *injected_;
  }
  std::vector<NetworkInterface> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // getifaddrs also lists entries without an address, so the pointer is tested before the family
    // is read.
    if (!it->ifa_addr || !(it->ifa_flags & IFF_UP)) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (it->ifa_addr->sa_family == AF_INET) {
      auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
      result.push_back({it->ifa_name, 4, text});
    } else if (it->ifa_addr->sa_family == AF_INET6) {
      auto* in6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      if (!inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) continue;
      result.push_back({it->ifa_name, 6, text});
    }
  }
  freeifaddrs(list);
  return result;
}

void Device::setInterfaces(std::optional<std::vector<NetworkInterface>> injected) {
  std::lock_guard lock(mutex_);
  injected_ = std::move(injected);
}

std::string Device::vendorIdentifier() const {
  // Held through the file work so that two first callers cannot each make an identifier.
  std::lock_guard lock(mutex_);
  if (!vendorIdentifier_.empty()) return vendorIdentifier_;
  auto path = Sandbox::shared().library() / "vendor_identifier";
  AtomicFile::removeLeftovers(path);
  std::ifstream in(path);
  std::string stored;
  std::getline(in, stored);
  if (looksLikeUuid(stored)) {
    vendorIdentifier_ = stored;
    return vendorIdentifier_;
  }
  if (!stored.empty()) {
    Runtime::report(Runtime::Severity::Warning, "vendor identifier file " + path.string() + " is malformed; a new one is made");
  }
  vendorIdentifier_ = newUuid();
  // An identifier of the device: the owner's alone.
  if (AtomicFile::write(path, vendorIdentifier_ + '\n', 0600)) {
    Runtime::report(Runtime::Severity::Warning, "cannot write vendor identifier file " + path.string());
  }
  return vendorIdentifier_;
}

void Device::setVendorIdentifier(std::string identifier) {
  std::lock_guard lock(mutex_);
  // Changes memory only: the file keeps its value, and an empty string makes the next
  // vendorIdentifier() read it again.
  vendorIdentifier_ = std::move(identifier);
}

}  // namespace qf::platform
