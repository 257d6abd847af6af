#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tracker/Version.h"

namespace qf::platform {
class UserDefaults;
}

namespace qf::tracker {

// The device the app runs on, filled once when the facade is made. Its boot
// step derives the start id that ties together every message of one boot.
struct Environment {
  struct Vendor {
    std::string name;
    Version ver;
  };
  struct CpuCore {
    std::string freq;
  };
  struct Cpu {
    std::string brand;
    std::string archit;
    std::string model;
    int32_t coreNum = 0;
    std::string maxfreq;
    std::vector<CpuCore> core;
  };
  struct Memory {
    std::string brand;
    std::string freq;
    std::string capacity;
    std::string totalUsed;
    std::map<std::string, std::string> props;
  };
  struct InnerStorage : Memory {
    std::string path;
  };
  struct Storage {
    Memory memory;
    InnerStorage innerStorage;
    std::vector<InnerStorage> extStorage;
  };
  struct Screen {
    std::string widthPixel;
    std::string heightPixel;
    std::string density;
    std::string size;
  };
  struct CameraInfo {
    std::string loc;
    std::string brand;
    std::string model;
    std::string pixel;
  };
  struct Battery {
    std::string brand;
    std::string capacity;
    std::string model;
    std::string temperature;
    int32_t status = -1;
    bool charging = false;
  };
  struct Hardware {
    Vendor vendor;
    int32_t type = 0;
    Version version;
    Cpu cpu;
    Storage storage;
    std::vector<Screen> screen;
    std::vector<CameraInfo> camera;
    std::string model;
    std::string devideId;
    Battery battery;
  };
  struct OS {
    int32_t type = 0;
    bool isRoot = false;
    Version version;
    std::string baseBandVersion;
    Version kernelVersion;
    Version UIVersion;
    std::string releaseBranch;
  };
  struct Network {
    int32_t activeNetType = -1;
    std::string ipAddress;
    std::string macAdd;
    std::string bbsid;
    std::string wifiName;
  };
  struct Bootup {
    int64_t time = 0;
    std::string id;
  };
  struct SimCard {
    std::string carrierOperator;
    std::string networkType;
    std::string imei;
    std::string fimei;
    std::string number;
  };
  struct Phone {
    std::vector<SimCard> cards;
    std::string location;
    std::string userAccount;
  };

  // What the set-up reads from the system.
  struct SystemInfo {
    // Seconds since the epoch; none when the query failed.
    std::optional<int64_t> bootTime;
    // The generic kind of device ("iPhone").
    std::string model;
    std::string systemVersion;
  };

  int64_t timestamp = 0;
  Hardware hardware;
  OS os;
  Network network;
  Bootup bootup;
  std::map<std::string, std::string> updateInfo;
  int32_t dataTransfer = 0;
  bool isFirstLaunch = true;
  Phone phone;
  bool reported = false;

  // The set-up steps: boot and start id, device, system, SIM card, network.
  void setUp(const SystemInfo& info, platform::UserDefaults& defaults);

  // Boot times within this many ms of the stored one count as the same boot.
  static constexpr int64_t kSameBootMs = 3000;
};

}  // namespace qf::tracker
