#include "tracker/Environment.h"

#include "platform/runtime/UserDefaults.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

namespace {
constexpr const char* kBootKey = "bootuptime";
}  // namespace

void Environment::setUp(const SystemInfo& info, platform::UserDefaults& defaults) {
  logPlain("Start to initialize env");
  timestamp = getCurrentTimeMs();

  int64_t bootMs = 0;
  if (info.bootTime) {
    bootMs = *info.bootTime * 1000;
    logPlain("boot up time:%lld", static_cast<long long>(bootMs));
  } else {
    logPlain("Can't use sysctl");
  }
  const int64_t stored = defaults.integerForKey(kBootKey).value_or(0);
  // Signed on purpose: a stored value later than this reading is the same
  // boot. A difference too large for 64 bits is a new boot.
  int64_t since = 0;
  const bool overflow = __builtin_sub_overflow(bootMs, stored, &since);
  if (!overflow && since <= kSameBootMs) {
    isFirstLaunch = false;
    bootMs = stored;
  } else {
    defaults.setInteger(kBootKey, bootMs);
    isFirstLaunch = true;
  }
  const std::string auid = getAuid();
  const std::string startId = auid + "_" + std::to_string(bootMs);
  bootup.time = bootMs;
  bootup.id = startId;
  setKitStartId(startId);
  logPlain("start id:%s", startId.c_str());

  hardware.model = info.model;
  setKitDeviceModel(info.model);

  os.type = 1;
  os.version.setVersion(info.systemVersion);

  SimCard card;
  card.imei = auid;
  phone.cards.push_back(card);

  network.activeNetType = getNetworkStatus();
}

}  // namespace qf::tracker
