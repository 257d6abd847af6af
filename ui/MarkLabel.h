#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/interfaces/UiComponents.h"

namespace qf::ui {

// A centred label in a colour, optionally underlined by a 1-point line of the
// same colour; a tap hands the label's current text to the action.
class MarkLabel : public MarkLabeling {
 public:
  static std::shared_ptr<MarkLabel> initWithFrame(uikit::Rect frame, uikit::Color color, bool line,
                                                  std::function<void(const std::string&)> action);
  explicit MarkLabel(uikit::Rect frame) : MarkLabeling(frame) {}
  std::string className() const override { return "MarkLabel"; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<uikit::View> line_;
  std::function<void(const std::string&)> action_;
};

}  // namespace qf::ui
