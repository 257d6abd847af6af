#pragma once

#ifdef QORFINITY_DEVELOPER_TOOLS

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::shell {

// The developers' page: switches the running client between the server
// environments, overrides hosts and pay-service values, flips pinning and
// the web switches, and copies the tracker's start id. Developer builds only;
// nothing it changes outlives the process.
class ZQRAdsChoseVc : public ZQRMineScrollVc {
 public:
  enum Tag : int64_t {
    kEnvironment = 10,
    kPinning = 12,
    kSecureKeyboard = 13,
    kWebView = 14,
    kFirstField = 20,
    kFirstSave = 30,
    kReveal = 9,
    kReset = 11,
    kDebugPage = 12,
    kStartId = 13,
  };
  static constexpr const char* kCopiedText = "成功复制到剪贴板!";

  std::string className() const override { return "ZQRAdsChoseVc"; }
  void viewDidLoad() override;

  // The segment shown for control 0 (environment), 2 (pinning), 3 (secure
  // keyboard) or 4 (modern web view).
  static int selectedIndexWithI(int i);
  void segClick(uikit::SegmentedControl& control);
  void reloadTxts();
  void cacheClick(int64_t tag);
  void btnClick(int64_t tag);
  void resign();

  std::function<void()> popBlock;
  double markTop = 0;

  const std::array<std::shared_ptr<uikit::TextField>, 6>& fields() const { return fields_; }
  const std::array<std::shared_ptr<uikit::SegmentedControl>, 4>& segments() const { return segments_; }
  std::shared_ptr<uikit::Button> bigButton(int64_t tag) const;

 private:
  std::array<std::shared_ptr<uikit::SegmentedControl>, 4> segments_;
  std::array<std::shared_ptr<uikit::TextField>, 6> fields_;
  std::array<std::shared_ptr<uikit::Button>, 4> buttons_;  // reset, reveal, debug page, start id
};

}  // namespace qf::shell

#endif
