#pragma once

#include "platform/ui/View.h"

namespace qf::ui {

// The ripple disc of a VisionBtn.
class Vision : public uikit::View {
 public:
  using View::View;
  std::string className() const override { return "Vision"; }
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
};

}  // namespace qf::ui
