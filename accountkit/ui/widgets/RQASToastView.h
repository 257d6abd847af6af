#pragma once

#include <memory>
#include <string>

#include "accountkit/service/RQASToastView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

// The kit's one transient message: a box in the middle of the screen with a
// text and, optionally, a spinner. A new show replaces what is shown and
// gets its own full time; a plain toast goes by itself, a spinner toast
// stays until a later show. It ignores touches.
class RQASToastView : public uikit::View {
 public:
  static constexpr double kFadeDuration = 0.15;

  // Made on first use with the screen's bounds.
  static std::shared_ptr<RQASToastView> sharedView();
  // Drops the shared view (tests start over).
  static void resetShared();

  // Typed: shown only when the type shares a bit with the service's mask.
  static void showWithMessage(const std::string& message, unsigned type);
  static void showWithMessage(const std::string& message);
  static void showActivityIndicatorWithMessage(const std::string& message);
  static void showWithMessage(const std::string& message, bool activityIndicatorShow);
  static void dismiss();
  static void setEnabledToastType(unsigned mask);
  // min(units × 0.06 + 0.5, 5) seconds, units in UTF-16.
  static double displayDurationForString(const std::string& text);

  // Makes this view the service's toast presenter.
  static void installAsServicePresenter();

  RQASToastView();
  std::string className() const override { return "RQASToastView"; }

  void initializeUI();
  void updatePosition();
  double maxLabelWidth() const;

  std::shared_ptr<uikit::Label> messageLabel;
  std::shared_ptr<uikit::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<uikit::ImageView> messageBackgroundImageView;
  std::shared_ptr<platform::Timer> dismissTimer;
  bool showActivityIndicator = false;
  uikit::Size indicatorSize;

 private:
  void show(const std::string& message, bool spinner);
  void fadeOut();
  // Counts shows, so that a fade-out that a show overtook leaves the view.
  uint64_t shows_ = 0;
};

}  // namespace qf::accountkit::ui
