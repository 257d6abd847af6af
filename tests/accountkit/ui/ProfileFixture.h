#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASUserManager.h"
#include "tests/accountkit/ui/KitScreenFixture.h"
#include "tracker/AccountKitTracker.h"

namespace qf::accountkit::ui::test {

// A kit screen to present the kit navigation with.
struct RootScreen : RQASBaseViewController {
  std::string className() const override { return "RootScreen"; }
};

// Keeps the kit's analytics event names (without the platform prefix).
class EventRecorder : public tracker::AccountKitTracker {
 public:
  void sharedWithArea(int) override {}
  void setAppVersion(const std::string&, const std::string&) override {}
  void reportEvent(const std::string&, int, const std::vector<std::pair<std::string, std::string>>& props) override {
    std::string prefix = std::string(accountkit::test::kPlatform) + "_";
    for (const auto& [k, v] : props) names.push_back(k.rfind(prefix, 0) == 0 ? k.substr(prefix.size()) : k);
  }
  std::vector<std::string> names;
};

// The kit screen fixture with the region list and a logged-in account whose
// record the server keeps: "updateUserInfo" changes it, "getUserByID" reads it.
class ProfileFixture : public KitScreenFixture {
 protected:
  void SetUp() override {
    KitScreenFixture::SetUp();
    tracker::AccountKitTracker::install(analytics);
    server().route("/SdkAccount/getUserByID/*", [this](const qf::testing::RecordedRequest&) {
      return qf::testing::Reply::json({{"status", 1}, {"bean", record}});
    });
    server().route("/sdkAccount/updateUserInfo", [this](const qf::testing::RecordedRequest& r) {
      for (const auto& [k, v] : accountkit::test::AccountServiceServer::parameters(r))
        if (k != "tk" && k != "uid") record[k] = v;
      return qf::testing::Reply::json({{"status", 1}});
    });
  }

  void TearDown() override {
    tracker::AccountKitTracker::install(nullptr);
    KitScreenFixture::TearDown();
  }
  bool recorded(const std::string& name) const {
    return std::find(analytics->names.begin(), analytics->names.end(), name) != analytics->names.end();
  }

  // Replaces the service's region list with `bean` (the answer's list).
  void loadRegions(const nlohmann::json& bean) {
    server().route("/SdkAccount/getArea", nlohmann::json{{"status", 1}, {"bean", bean}});
    RQASUserManager::defaultUserManager().requestRegionInfoSuccess(nullptr, nullptr);
    settle();
  }
  static nlohmann::json regions() {
    return nlohmann::json::array({{{"province", "北京市"}, {"city", {"北京市"}}},
                                  {{"province", "广东"}, {"city", {"广州", "深圳", "珠海"}}},
                                  {{"province", "空省"}, {"city", nlohmann::json::array()}}});
  }

  // Logs in the account described by `record` (merged over a default one).
  void login(const nlohmann::json& fields = nlohmann::json::object()) {
    record = {{"uid", "42"}, {"nickname", "老用户"}, {"mobile", "13812345678"}, {"gender", 1}};
    record.update(fields);
    secret(kToken);
    auto user = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary(record));
    RQASUserManager::defaultUserManager().saveUser(user, std::string(kToken), std::string(kToken));
    runUntilIdle();
  }

  static constexpr const char* kToken = "sso-secret-token-42";
  nlohmann::json record = nlohmann::json::object();
  std::shared_ptr<EventRecorder> analytics = std::make_shared<EventRecorder>();
};

}  // namespace qf::accountkit::ui::test
