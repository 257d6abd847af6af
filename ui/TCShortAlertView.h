#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::platform {
class ObserverToken;
class Timer;
}  // namespace qf::platform

namespace qf::uikit {
class Label;
class LayoutConstraint;
}  // namespace qf::uikit

namespace qf::ui {

class TCShortAlertView;

// Told when a toast has gone.
struct TCShortAlertViewDelegate {
  virtual ~TCShortAlertViewDelegate() = default;
  virtual void didRemoveShortAlertView(TCShortAlertView& view) = 0;
};

// The toast: a rounded message view that fades in over its host, stays one
// second, shrinks and fades out. Made only from the layout
// "TCShortAlertView"; loading one takes every toast still on screen away at
// once (the notification "RemoveTCAlertView"), silently.
class TCShortAlertView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "TCShortAlertView";
  static constexpr const char* kRemoveNotification = "RemoveTCAlertView";
  static constexpr double kFadeInSeconds = 0.3;
  static constexpr double kShownSeconds = 1.0;
  static constexpr double kFadeOutSeconds = 0.3;

  // Registers the layout (once; later calls do nothing).
  static void registerLayout();
  std::string className() const override { return "TCShortAlertView"; }

  void setMessage(const std::string& message);
  // The vertical offset of the message view from the centre.
  void setOriginY(float originY);
  void removeShortAlertView();

  // Held weakly, as the host it stands for.
  void setDelegate(std::weak_ptr<TCShortAlertViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TCShortAlertViewDelegate> delegate() const { return delegate_.lock(); }

  void willMoveToSuperview(uikit::View* newSuperview) override;
  // Starts listening for newer toasts (done by the layout).
  void observeRemoval();

  std::shared_ptr<uikit::View> messageView;
  std::shared_ptr<uikit::Label> messageLabel;
  std::weak_ptr<uikit::LayoutConstraint> constrantCenterY;

 private:
  void removeAtOnce();
  std::shared_ptr<uikit::LayoutConstraint> height_;
  std::weak_ptr<TCShortAlertViewDelegate> delegate_;
  std::shared_ptr<platform::Timer> removal_;
  std::shared_ptr<platform::ObserverToken> observer_;
};

}  // namespace qf::ui
