#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class Button;
class ImageView;
class Label;
}  // namespace qf::uikit
namespace qf::ui {
class AnimationLabel;
class LongPressButton;
}  // namespace qf::ui

namespace qf::session {

// The prompt the access gate shows when the account lacks something before
// an action: 0 real name, 1 bank card, 2 trade password, 3 risk evaluation.
// It only reports the choice: `action` gets 1 for a main button and 3 for a
// tap beside the box; the lenient risk prompt's skip goes to `skipBlock`.
class ZQRUserCheckBox : public ui::InfoBox {
 public:
  static constexpr int64_t kCloseMarkTag = 100;
  static constexpr int64_t kFirstButtonTag = 10;
  static constexpr int64_t kSecondButtonTag = 11;

  static std::shared_ptr<ZQRUserCheckBox> initWithAction(std::function<void(int)> action) {
    return make<ZQRUserCheckBox>(std::move(action));
  }
  std::string className() const override { return "ZQRUserCheckBox"; }
  void initBox(std::function<void(int)> action) override;

  double selfWidth() const override { return 280; }
  double selfHeight() const override { return 300; }
  double offHeight() const override;
  void show() override;

  // Set riskInfo and riskFlag first: the kind lays the risk prompt out from them.
  void setTKind(int kind);
  int tKind() const { return tKind_; }
  std::optional<std::string> riskInfo;
  std::optional<int64_t> riskFlag;
  std::function<void(ZQRUserCheckBox& box)> skipBlock;

  const std::shared_ptr<ui::AnimationLabel>& titleLab() const { return titleLab_; }
  const std::shared_ptr<uikit::ImageView>& img() const { return img_; }
  const std::shared_ptr<ui::LongPressButton>& btn() const { return btn_; }

 private:
  void layoutRiskPrompt();
  std::shared_ptr<uikit::Button> bottomButton(double x, double width, const std::string& title, uikit::Color color,
                                              int64_t tag);
  void click(int64_t tag);
  std::shared_ptr<ui::AnimationLabel> titleLab_;
  std::shared_ptr<uikit::ImageView> img_;
  std::shared_ptr<ui::LongPressButton> btn_;
  int tKind_ = 0;
};

}  // namespace qf::session
