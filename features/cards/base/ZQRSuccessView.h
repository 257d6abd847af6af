#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit

namespace qf::cards {

// The full-screen page that closes a finished set-up: certification (kind 1),
// a changed (2) or a reset (4) trade password. Its main button reports 1,
// the close button 0; either removes the view first.
class ZQRSuccessView : public uikit::View {
 public:
  static std::shared_ptr<ZQRSuccessView> initWithAction(std::function<void(int index)> action);
  using uikit::View::View;
  std::string className() const override { return "ZQRSuccessView"; }

  static std::string titleForKind(int kind);

  void setKind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  // Records the exposure, builds the content and shows it over the app window.
  void show();
  void actionWithIndex(int index);

  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::Button> mainButton;
  std::shared_ptr<uikit::Button> closeButton;

 private:
  std::function<void(int)> action_;
  int kind_ = 1;
};

}  // namespace qf::cards
