#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class ImageView;
class Label;
class Switch;
}  // namespace qf::uikit

namespace qf::mine {

// A full-width settings row, 50 points high: the title, an optional arrow,
// right text, switch and separator. A touch highlights it; the end of the
// touch hands the row's tag to the click closure unless taps are stopped.
class ItemView : public uikit::View {
 public:
  static constexpr double kHeight = 50;
  static constexpr int64_t kTitleTag = 200;
  static constexpr int64_t kRightTag = 201;
  static constexpr int64_t kLineTag = 10;
  static constexpr double kUnhighlightSeconds = 0.2;
  // Posted when a page's pan ends: a row whose touch became a scroll drops
  // its highlight then.
  static constexpr const char* kPanEndedNotification = "PanGesNotific";

  using Click = std::function<void(int64_t tag)>;

  static std::shared_ptr<ItemView> initWithOff(double y, int64_t tag, const std::string& title, bool arrow,
                                               Click click);
  static std::shared_ptr<ItemView> initWithOff(double y, int64_t tag, const std::string& title, Click click) {
    return initWithOff(y, tag, title, true, std::move(click));
  }
  using uikit::View::View;
  std::string className() const override { return "ItemView"; }

  void setHasArrow(bool arrow);
  bool hasArrow() const { return static_cast<bool>(arrow_); }
  void configRightTitle(const std::string& text);
  void setRightYellow(bool grey);
  void configSwitch(bool on);
  void setSwithBlock(std::function<void(bool on)> block) { swithBlock_ = std::move(block); }
  void setAddLine(bool line);
  void setActionStop(bool stop) { actionStop_ = stop; }
  bool actionStop() const { return actionStop_; }

  std::shared_ptr<uikit::Label> titleLabel() const;
  std::shared_ptr<uikit::Label> rightLabel() const;
  const std::shared_ptr<uikit::Switch>& swith() const { return switch_; }

  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;

 private:
  void placeRight();
  void panGestureMessage();
  void unhighlightLater();

  Click click_;
  std::shared_ptr<uikit::ImageView> arrow_;
  std::shared_ptr<uikit::Switch> switch_;
  std::function<void(bool)> swithBlock_;
  bool actionStop_ = false;
};

}  // namespace qf::mine
