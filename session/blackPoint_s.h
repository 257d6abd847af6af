#pragma once

#include "platform/ui/View.h"

namespace qf::session {

// One filled box of the trade-password row: a black dot filling its bounds.
class blackPoint_s : public uikit::View {
 public:
  using uikit::View::View;
  std::string className() const override { return "blackPoint_s"; }
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override {
    context.beginPath();
    context.addEllipse(bounds());
    context.setFillColor(uikit::Color::black());
    context.fillPath();
  }
};

}  // namespace qf::session
