#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tracker/OLV_Ver.h"
#include "tracker/Widget.h"

namespace qf::tracker {

class OLV_Event;
class OLV_VideoPlay;
class OLV_MusicPlay;

// Handle on a Widget; the factory of the events and plays on that widget.
class OLV_Widget {
 public:
  // A wrapper with no record.
  OLV_Widget() = default;
  static std::shared_ptr<OLV_Widget> initWidget(const std::string& appId, const std::string& runId,
                                                const std::shared_ptr<OLV_Ver>& ver, const std::string& wid);

  std::string getId() const;
  std::string getAppId() const;
  std::string getAppVersion() const;
  std::string getAppRunId() const;
  int64_t getTimestamp() const;
  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwitEnum(int32_t keyIndex, const std::string& value);
  std::map<std::string, std::string> getProps() const;

  std::shared_ptr<OLV_Event> createEventwithEnum(int32_t evt) const;
  std::shared_ptr<OLV_Event> createEventwitStr(const std::string& evtid) const;
  std::shared_ptr<OLV_VideoPlay> createVideoPlay() const;
  std::shared_ptr<OLV_MusicPlay> createMusicPlay() const;

  std::shared_ptr<Widget> mpwdt() const { return mpwdt_.lock(); }
  void setMpwdt(std::weak_ptr<Widget> record) { mpwdt_ = std::move(record); }

 private:
  // The version handed to what the widget makes: remade from the text form,
  // valid or not, so a widget's events report the same text.
  std::shared_ptr<OLV_Ver> textVersion(const Widget& w) const;
  // A copy of the designated record, or an empty one.
  Widget snapshot() const;

  std::shared_ptr<Widget> mwdt_;
  std::weak_ptr<Widget> mpwdt_;
};

}  // namespace qf::tracker
