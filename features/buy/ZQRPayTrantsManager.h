#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace qf::buy {

// Where the user returns after a purchase: one page, class name and return
// path per action type (1 rebuy, 2 continue, 3 mine). Pages are held weakly,
// so a released page counts as not registered. Other types hold nothing.
class ZQRPayTrantsManager {
 public:
  static constexpr int64_t kRebuy = 1;
  static constexpr int64_t kContinue = 2;
  static constexpr int64_t kMine = 3;

  static ZQRPayTrantsManager& sharePayTrantsManager();

  void registPopVC(const std::shared_ptr<uikit::ViewController>& page, int64_t actionType);
  std::shared_ptr<uikit::ViewController> getPopVCWithActionType(int64_t actionType) const;
  void removePopVCWithActionType(int64_t actionType);

  void registPopVCName(const std::string& name, int64_t actionType);
  std::optional<std::string> getVCNameWithActionType(int64_t actionType) const;
  void removePopVCNameWithActionType(int64_t actionType);

  void registPopPath(const std::string& path, int64_t actionType);
  std::optional<std::string> getPopPathWithActionType(int64_t actionType) const;
  void removePopPathWithActionType(int64_t actionType);

  void removeAllObjectsWithActionType(int64_t actionType);

 private:
  struct Entry {
    std::weak_ptr<uikit::ViewController> popVC;
    std::optional<std::string> popVCName;
    std::optional<std::string> popPath;
  };
  static bool known(int64_t actionType) { return actionType >= kRebuy && actionType <= kMine; }

  mutable std::mutex mutex_;
  std::map<int64_t, Entry> entries_;
};

// Returns from `page` for an action type: to the registered page when the
// page's stack holds it; else by the registered path ("x-<tab>-<class>"
// opens a page on a tab, "x-<tab>" selects a tab, both leaving the stack
// alone); else to the stack's root. A page outside a navigation stack
// stays where it is.
void popViewControllWithActionType(uikit::ViewController& page, int64_t actionType);

}  // namespace qf::buy
