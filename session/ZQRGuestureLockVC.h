#pragma once

#include <functional>
#include <memory>
#include <string>

#include "session/Fingerprint.h"
#include "session/GatePages.h"
#include "session/GestureLockView.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class Button;
class ImageView;
}  // namespace qf::uikit
namespace qf::ui {
class AnimationLabel;
}

namespace qf::session {

class MemberGradeView;
class PathView;

// The page on which the user sets (kind 0), changes (kind 1) or verifies
// (kind 2) the gesture password on a 3 x 3 grid. It keeps the stored digest
// up to date through the gesture store, counts wrong verifications there
// (the fifth in a row logs the user out) and tells its opener the outcome.
class ZQRGuestureLockVC : public shell::ZQRBaseViewController,
                          public GestureLockPage,
                          public GestureLockViewDelegate {
 public:
  enum Kind { kSet = 0, kChange = 1, kVerify = 2 };
  static constexpr int64_t kBottomTag = 333;
  static constexpr double kLeaveDelay = 1;
  static constexpr double kLogoutDelay = 2;
  static constexpr double kClearDelay = 0.25;
  static constexpr double kEyeRestoreDelay = 3;
  static constexpr int kMaxWrong = 5;

  std::string className() const override { return "ZQRGuestureLockVC"; }
  // Makes the page known by its class name, so the access gate opens it.
  static void registerPage();

  // Set before the view loads, with the gate's inputs (pathKind, stopTap,
  // dismisAnimation, successHandle, disMissBlock): opened from the safety
  // pages, the page pops instead of dismissing and keeps its back button.
  bool fromSafe = false;

  bool clearBack() const { return clearBack_; }
  bool newSet() const { return newSet_; }
  bool hidenPath() const { return hidenPath_; }
  int64_t errorCount() const { return errorCount_; }
  const std::shared_ptr<GestureLockView>& mlock() const { return mlock_; }
  const std::shared_ptr<PathView>& pathView() const { return pathView_; }
  const std::shared_ptr<ui::AnimationLabel>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<uikit::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<uikit::ImageView>& avatar() const { return avatar_; }
  const std::shared_ptr<MemberGradeView>& gradeView() const { return gradeView_; }
  Fingerprint& finger() { return finger_; }
  bool figerDidOpen() const { return false; }
  // "IdGesSetVc" on the set page; nothing on the others.
  std::string exposeName() const { return pathKind == kSet ? "IdGesSetVc" : std::string(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Hides or shows the back button; a page opened from the safety pages always keeps it.
  virtual void showCancel(bool show);
  void backAction();
  void forgetAction();

  // GestureLockViewDelegate
  GestureLockStyle gestureLockStyle(int state) override;
  void gestureLockDidReachPoint(int point) override;
  void gestureLockDidFinishPath(const std::string& path) override;
  void gestureLockDidEndTouch() override;

 private:
  void layout();
  void setInfo(const std::string& text);
  void handleSet(const std::string& path);
  void handleChange(const std::string& path, bool matches);
  void handleVerify(bool matches);
  void countWrong();
  void leave(int result);
  void leaveAfter(double seconds, int result);
  void dismissThen(bool animated, std::function<void()> after);
  void logOutLater();
  std::weak_ptr<ZQRGuestureLockVC> weakSelf();

  bool clearBack_ = false;
  bool newSet_ = false;
  bool hidenPath_ = false;
  bool left_ = false;
  int64_t errorCount_ = 0;
  Fingerprint finger_;
  std::shared_ptr<GestureLockView> mlock_;
  std::shared_ptr<PathView> pathView_;
  std::shared_ptr<ui::AnimationLabel> infoLabel_;
  std::shared_ptr<uikit::Button> backButton_;
  std::shared_ptr<uikit::ImageView> avatar_;
  std::shared_ptr<MemberGradeView> gradeView_;
  std::shared_ptr<uikit::GestureRecognizer::Delegate> tapDelegate_;
};

}  // namespace qf::session
