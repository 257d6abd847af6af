#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "accountkit/ui/base/RQASIBAssociator.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

// Lifts the views and constraints a kit layout gives it by the keyboard's
// height while the keyboard shows, tints a background view, and puts
// everything back exactly when the keyboard goes. The starting state is the
// one its owner screen has after its first layout pass; until then the
// keyboard moves nothing.
class RQASKeyboardAdapter : public RQASIBAssociator {
 public:
  // Made with make_shared only; starts observing at once.
  static std::shared_ptr<RQASKeyboardAdapter> make();

  std::vector<std::shared_ptr<uikit::View>> viewsToPush;
  std::vector<std::shared_ptr<uikit::LayoutConstraint>> constaraintToPush;
  std::vector<std::shared_ptr<uikit::LayoutConstraint>> constraintToPushNoAnimation;
  std::shared_ptr<uikit::View> textBG;
  std::optional<uikit::Color> textBGColor;
  std::optional<uikit::Color> textBGDestColor;

  // Fills the two colours from textBG's when the layout left them unset.
  void awakeFromNib();
  void initialSetupPositions();
  bool hasRecordedPositions() const { return recorded_; }

  void keyboardWillAppear(const platform::Notification& note);
  void keyboardWillDisappear(const platform::Notification& note);
  void keyboardWillChange(const platform::Notification&) {}

 private:
  void observe();
  std::vector<uikit::Point> positionArray_;
  std::vector<double> constraintArray_;
  std::vector<double> constraintArrayNoAnimation_;
  bool recorded_ = false;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
  std::shared_ptr<platform::ObserverToken> layoutObserver_;
};

}  // namespace qf::accountkit::ui
