/*
 * Declares a handle that can both own an event and point to one. The factories create the event
 * and set both references; the accessors then follow the weak one, which setMpevt can aim at
 * another event.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tracker/Event.h"
#include "tracker/OLV_Ver.h"

namespace qf::tracker {

// Handle on an Event. Events are made by the app and widget factories.
class OLV_Event {
 public:
  // A wrapper with no record.
  OLV_Event() = default;

  // Without a widget id. The type of the last argument picks the form: an integer is a table
  // index, a string is the id itself.
  static std::shared_ptr<OLV_Event> initEvent(const std::string& appId, const std::string& runId, const std::shared_ptr<OLV_Ver>& ver,
                                              int32_t evt);
  static std::shared_ptr<OLV_Event> initEvent(const std::string& appId, const std::string& runId, const std::shared_ptr<OLV_Ver>& ver,
                                              const std::string& evtid);
  // With the id of the widget that the event belongs to.
  static std::shared_ptr<OLV_Event> initEvent(const std::string& appId, const std::string& runId, const std::shared_ptr<OLV_Ver>& ver,
                                              const std::string& wid, int32_t evt);
  static std::shared_ptr<OLV_Event> initEvent(const std::string& appId, const std::string& runId, const std::shared_ptr<OLV_Ver>& ver,
                                              const std::string& wid, const std::string& evtid);

  int64_t getTimestamp() const;
  std::string getId() const;
  std::string getAppId() const;
  std::string getAppRunId() const;
  std::string getAppVersion() const;
  std::string getWidgetId() const;
  std::string getPushId() const;
  // -1 when there is no record.
  int32_t getResult() const;
  std::map<std::string, std::string> getProps() const;

  void setPushId(const std::string& pushId);
  void setResult(int32_t result);
  void setOperationMethod(int32_t method);
  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwitEnum(int32_t keyIndex, const std::string& value);

  // Null once the event is gone; otherwise the returned pointer keeps it alive while the caller
  // holds it.
  std::shared_ptr<Event> mpevt() const { return mpevt_.lock(); }
  // Takes no ownership, so someone else must keep the given event alive.
  void setMpevt(std::weak_ptr<Event> record) { mpevt_ = std::move(record); }

 private:
  static std::shared_ptr<OLV_Event> make(const std::string& appId, const std::string& runId, const std::shared_ptr<OLV_Ver>& ver,
                                         const std::string& wid, const std::string& id);

  // Owns the event made by a factory; setMpevt leaves it as it is.
  std::shared_ptr<Event> mevt_;
  // The event that the accessors use.
  std::weak_ptr<Event> mpevt_;
};

}  // namespace qf::tracker
