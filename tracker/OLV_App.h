#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tracker/App.h"

namespace qf::tracker {

class OLV_Action;
class OLV_Event;
class OLV_MusicPlay;
class OLV_Ver;
class OLV_VideoPlay;
class OLV_Widget;

// Handle on an App record; the root factory of events, widgets and plays.
class OLV_App {
 public:
  // A wrapper with no record.
  OLV_App() = default;
  // Names of the app tables are kept for the table forms: given as free
  // text they become "ERR:" + name.
  static std::shared_ptr<OLV_App> initAppwithStr(const std::string& name);
  static std::shared_ptr<OLV_App> initAppwithEnum(int32_t index);
  static std::shared_ptr<OLV_App> initAppwithQuorUI(int32_t index);

  void setSignedUserId(const std::string& uid);
  std::string getSignedUserId() const;
  void setAppStore(int32_t index);
  std::string getAppStore() const;
  void setChannel(const std::string& channel);
  void setStartFrom(const std::string& from);
  bool getUserHolder() const;
  void setUserHolder(bool holder);
  bool getStoreHolder() const;
  void setStoreHolder(bool holder);

  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwithEnum(int32_t keyIndex, const std::string& value);
  void addStatswithStr(const std::string& key, const std::string& value);
  void addStatswithEnum(int32_t keyIndex, const std::string& value);

  void run();
  void ready();
  void deactive();
  void deactive(const std::string& des);
  void exit();
  void exit(const std::string& des);
  void login(const std::string& uid);
  void logout();

  std::shared_ptr<OLV_Event> createEventwithEnum(int32_t evt) const;
  std::shared_ptr<OLV_Event> createEventwithStr(const std::string& evtid) const;
  std::shared_ptr<OLV_Widget> createWidget(const std::string& wid) const;
  std::shared_ptr<OLV_VideoPlay> createVideoPlay() const;
  std::shared_ptr<OLV_MusicPlay> createMusicPlay() const;

  std::string getId() const;
  std::string getRunId() const;
  int64_t getCurTime() const;
  std::string getAppVersion() const;
  // Live view of the app's own version.
  std::shared_ptr<OLV_Ver> getVersion() const;
  std::map<std::string, std::string> getProps() const;
  // Live views of the pending actions, valid until the next report.
  std::vector<std::shared_ptr<OLV_Action>> getActs() const;

  std::shared_ptr<App> mpapp() const { return mpapp_.lock(); }
  void setMpapp(std::weak_ptr<App> record) { mpapp_ = std::move(record); }

 private:
  static std::shared_ptr<OLV_App> make(std::string id);

  std::shared_ptr<App> mapp_;
  std::weak_ptr<App> mpapp_;
};

}  // namespace qf::tracker
