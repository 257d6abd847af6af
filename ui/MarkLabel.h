#pragma once

#include <functional>
#include <memory>
#include <string>

#include "network/UiComponents.h"

namespace qf::ui {

// A centred one-line label in a colour, optionally underlined by a 1-point
// line of the same colour along its bottom; a tap hands its text to the
// action.
class MarkLabel : public network::MarkLabeling {
 public:
  // Underlined.
  static std::shared_ptr<MarkLabel> initWithLocation(uikit::Point at, const std::string& text, uikit::Color color,
                                                     std::function<void(const std::string&)> action);
  // At the point, sized to the text (system font 15).
  static std::shared_ptr<MarkLabel> initWithLocation(uikit::Point at, const std::string& text, uikit::Color color,
                                                     bool line, std::function<void(const std::string&)> action);
  static std::shared_ptr<MarkLabel> initWithFrame(uikit::Rect frame, uikit::Color color, bool line,
                                                  std::function<void(const std::string&)> action);
  explicit MarkLabel(uikit::Rect frame) : MarkLabeling(frame) {}
  std::string className() const override { return "MarkLabel"; }

  void commonConfig(bool line, uikit::Color color);
  void tapClick();
  void layoutSubviews() override;

  std::function<void(const std::string&)> action;

 private:
  std::shared_ptr<uikit::View> line_;
};

}  // namespace qf::ui
