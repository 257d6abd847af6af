#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracker/Action.h"
#include "tracker/PropRules.h"
#include "tracker/Version.h"

namespace qf::tracker {

// One reporting application during one run: what it gathered since its last
// report. The version and each pending action are held in shared ownership
// so that the live views handed out for them can tell when they are gone.
struct App {
  bool userHolder = false;
  bool storeHolder = false;
  std::string id;
  std::string runId;
  std::shared_ptr<Version> version = std::make_shared<Version>();
  std::string userId;
  int64_t timestamp = 0;
  std::string appstore;
  PropMap props;
  std::vector<std::shared_ptr<Action>> acts;

  // A new run id and the current time; nothing pending.
  explicit App(std::string appId);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  void setSignedUserId(const std::string& uid);
  void setAppStore(int32_t index);
  void setChannel(const std::string& channel);
  void setStartFrom(const std::string& from);
  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwithEnum(int32_t keyIndex, const std::string& value);
  void addStatswithStr(const std::string& key, const std::string& value);
  void addStatswithEnum(int32_t keyIndex, const std::string& value);

  void addAction(const std::string& name, const std::string& des = std::string());
  void login(const std::string& uid);
  void logout();
};

}  // namespace qf::tracker
