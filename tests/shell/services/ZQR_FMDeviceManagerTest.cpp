/*
 * Checks that the device manager starts the fingerprint SDK once per process and passes its text
 * on unchanged. A recording SDK goes into the process-wide slot, the manager is called, and the
 * recorder shows what reached it. TearDown empties the slot, so the next test starts without an
 * SDK.
 */
#include <gtest/gtest.h>

#include "platform/partners/DeviceFingerprintSdk.h"
#include "shell/services/ZQR_FMDeviceManager.h"
#include "tests/shell/services/ShellServicesFixture.h"

namespace qf::shell::testing {
namespace {

using platform::partners::DeviceFingerprintSdk;

class RecordingFingerprintSdk : public DeviceFingerprintSdk {
 public:
  void initWithOptions(const nlohmann::json& options) override { starts.push_back(options); }
  std::string getDeviceInfo() override { return fingerprint; }
  std::vector<nlohmann::json> starts;
  std::string fingerprint;
};

class ZQR_FMDeviceManagerTest : public ShellServicesFixture {
 protected:
  void TearDown() override {
    DeviceFingerprintSdk::install(nullptr);
    ShellServicesFixture::TearDown();
  }
};

TEST_F(ZQR_FMDeviceManagerTest, StartsOncePerProcessWithThePartnerCode) {
  auto sdk = std::make_shared<RecordingFingerprintSdk>();
  DeviceFingerprintSdk::install(sdk);
  ZQR_FMDeviceManager::initFMDeviceManager();
  ZQR_FMDeviceManager::initFMDeviceManager();
  ASSERT_EQ(sdk->starts.size(), 1u);
  EXPECT_EQ(sdk->starts[0], (nlohmann::json{{"partner", "keyuan"}}));
  // restart() resets the once-only state; the recorder stays installed and counts on, from 1 to 2.
  restart();
  ZQR_FMDeviceManager::initFMDeviceManager();
  EXPECT_EQ(sdk->starts.size(), 2u) << "a new process starts the SDK again";
}

TEST_F(ZQR_FMDeviceManagerTest, FingerprintPassesThroughUnchanged) {
  // Asked before anything is installed, as the empty answer belongs to the empty slot.
  EXPECT_EQ(ZQR_FMDeviceManager::getDeviceInfoStr(), "") << "no SDK on this platform";
  auto sdk = std::make_shared<RecordingFingerprintSdk>();
  DeviceFingerprintSdk::install(sdk);
  for (const std::string& value : {std::string(""), std::string("fp/with+odd=chars\n")}) {
    sdk->fingerprint = value;
    EXPECT_EQ(ZQR_FMDeviceManager::getDeviceInfoStr(), value);
  }
}

}  // namespace
}  // namespace qf::shell::testing
