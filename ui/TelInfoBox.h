#pragma once

#include <functional>
#include <memory>

#include "ui/interfaces/UiComponents.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit

namespace qf::ui {

// A modal box on the app window with a title, a line of text and the buttons
// "取消" (0) and "呼叫" (1). A button hides the box, then tells the action.
// A showing box keeps itself alive until it is hidden.
class TelInfoBox : public TelInfoBoxing, public std::enable_shared_from_this<TelInfoBox> {
 public:
  static constexpr int64_t kBackgroundTag = 1000;

  static std::shared_ptr<TelInfoBox> initWithAction(std::function<void(int index)> action);
  void configTitle(const std::string& title, const std::string& info) override;
  void configShure(const std::string& title) override;
  void show() override;
  void hiden();

  const std::shared_ptr<uikit::View>& vision() const { return vision_; }

 private:
  TelInfoBox() = default;
  void build();
  void tapped(int index);

  std::function<void(int)> action_;
  std::shared_ptr<uikit::View> vision_;
  std::shared_ptr<uikit::View> box_;
  std::shared_ptr<uikit::Label> title_;
  std::shared_ptr<uikit::Label> info_;
  std::shared_ptr<uikit::Button> shure_;
  bool showing_ = false;
};

}  // namespace qf::ui
