#pragma once

#include "platform/ui/View.h"

namespace qf::ui {

// A dashed separator along the view's top edge, as thick as the view is high.
class ZQRDottedLine : public uikit::View {
 public:
  ZQRDottedLine(uikit::Rect frame, uikit::Color color);
  std::string className() const override { return "ZQRDottedLine"; }

  uikit::Color lineColor;
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
};

}  // namespace qf::ui
