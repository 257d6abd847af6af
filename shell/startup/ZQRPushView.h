#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::shell {

// The in-app banner of a remote notification that arrives while the app is
// active: it slides down from the top, leaves by itself after 2 s, and a tap
// or a downward drag opens what the notification names.
class ZQRPushView : public uikit::View {
 public:
  static constexpr double kHeight = 74;
  static constexpr double kSlideDuration = 0.25;
  static constexpr double kShowSeconds = 2;
  static constexpr const char* kOpenNotification = "NoticeFicationNoticeUMPush";

  ZQRPushView();
  // A banner as its layout makes it: the card with its label.
  static std::shared_ptr<ZQRPushView> make();
  void awakeFromNib();
  std::string className() const override { return "ZQRPushView"; }

  // A new banner for the payload on the app's topmost window.
  static std::shared_ptr<ZQRPushView> showPushViewDic(const nlohmann::json& payload);

  // Takes the payload and slides in; a payload without "aps" or alert leaves
  // the banner above the screen.
  void pushViewDic(const nlohmann::json& payload);
  void showViewAnimate();
  void hidePushView();
  void suspendedPushAnimate() { touchBegin_ = true; }
  void pushVc();

  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesMoved(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;

  const std::shared_ptr<uikit::View>& showView() const { return showView_; }
  const std::shared_ptr<uikit::Label>& showLabel() const { return showLabel_; }
  const nlohmann::json& userInfo() const { return userInfo_; }

  // The text a payload's alert shows; none when the payload shows no banner.
  static std::optional<std::string> alertText(const nlohmann::json& payload);

 private:
  void cancelTouch();

  std::shared_ptr<uikit::View> showView_;
  std::shared_ptr<uikit::Label> showLabel_;
  nlohmann::json userInfo_;
  bool touchBegin_ = false;
  bool touchCanll_ = false;
  bool opened_ = false;
  uikit::Point touchPoint_;
};

}  // namespace qf::shell
