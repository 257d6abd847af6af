#pragma once

#include "platform/ui/View.h"

namespace qf::session {

// One dot of the gesture preview: filled blue when selected, a grey ring otherwise.
class MarkView : public uikit::View {
 public:
  using uikit::View::View;
  std::string className() const override { return "MarkView"; }

  bool selected() const { return selected_; }
  void setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
  }
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
  std::string describeContent() const override { return selected_ ? "selected" : ""; }

 private:
  bool selected_ = false;
};

}  // namespace qf::session
