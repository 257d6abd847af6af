#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/RequestStatistics.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::tracker {
class Olvan;
class OLV_App;
class OLV_Event;
}  // namespace qf::tracker

namespace qf::shell {

// The one place through which the client records usage. Callers name what
// happened by a widget name; a name outside the widget table is not recorded.
// Every record carries the user id ("" when logged out) and the device
// identifier, and most write a debug line through the logger.
class ZQRStatistic : public network::RequestStatistics, public std::enable_shared_from_this<ZQRStatistic> {
 public:
  // Free-text props: an object of texts; anything else in it is skipped.
  using Params = nlohmann::json;

  static constexpr const char* kAppName = "QorfinityTradeIOS";
  static constexpr const char* kStartIdKey = "zqr_start_id";
  static constexpr const char* kIdfvKey = "zqr_idfv";

  static std::shared_ptr<ZQRStatistic> share();
  // The tracker facade used instead of the shared one (none: the shared one).
  static void setTracker(std::shared_ptr<tracker::Olvan> olvan);

  // Start-up: the tracker, its region and app key; 5 s later the start-id
  // and device reports.
  static void config();
  static std::string start_id();
  static void startIdChangeReport();
  static void deviceReport();
  static void run();
  static void exit();

  static std::optional<std::string> getWidgetIDByWidgetName(const std::string& name);
  static void zqr_exposeName(const std::string& name, const Params& params = nullptr);
  static void zqr_clickName(const std::string& name, const std::optional<std::string>& targetName,
                            const Params& params = nullptr);
  static void zqr_resultExposeName(const std::string& name, const std::string& eventId, bool success);
  static void zqr_loginSuccess();
  static void zqr_login_uid();
  static void zqr_redeemName(const std::string& name, const Params& dic);
  static void zqr_evaluateWithName(const std::string& name);
  static void zqr_pwSetWithName(const std::string& name);
  static void zqr_addCard();
  static void zqr_verifyWithName(const std::string& name);
  static void zqr_purchase(const std::string& name, const Params& dic);
  static void zqr_pageStartWithName(const std::string& name, const Params& params = nullptr);
  static void zqr_pageEndWithName(const std::string& name, const Params& params = nullptr);
  // No widget name is fixed for the gesture-path switch, so it records nothing.
  static void zqr_gesturePathShow(bool shown) {}

  // The request core's duration record; the URL is logged without query,
  // fragment or session token whatever the caller passes.
  void zqr_requestDurationWithUrl(const std::string& url, double seconds) override;

  static void uidPropWithEv(const std::shared_ptr<tracker::OLV_Event>& event);
  static void printEv(const std::shared_ptr<tracker::OLV_Event>& event, const std::string& name);
  // "%lu ms" of the duration, rounded half up; 0 for what is not a positive
  // finite number, the largest value beyond the range.
  static std::string durationText(double seconds);

  std::optional<std::string> currentName() const;
  std::string idfv() const;
  const std::map<std::string, std::string>& dic() const { return dic_; }

  ZQRStatistic();
  ~ZQRStatistic() override;

 private:
  static std::shared_ptr<tracker::Olvan> olvan();
  static std::shared_ptr<tracker::OLV_App> appRecord(const std::shared_ptr<tracker::Olvan>& olvan);
  static void namedEvent(const std::string& name, const std::string& eventId, const std::vector<std::pair<std::string, std::string>>& props,
                         const Params& dic, bool debugLine);
  static void commonPageWithName(const std::string& name, const Params& params, bool start);
  static void report(const std::shared_ptr<tracker::Olvan>& olvan, const std::shared_ptr<tracker::OLV_Event>& event,
                     const std::string& name, bool debugLine);

  // What a new process start begins with: no referrer, the stored device
  // identifier, the wallet observers on the current notification centre.
  void startOver();
  void addNotificationStatistic();
  void loadIdfv();

  std::map<std::string, std::string> dic_;
  mutable std::mutex mutex_;
  std::optional<std::string> currentName_;
  std::string idfv_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::shell
