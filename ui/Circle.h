#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace qf::ui {

// The arc that replaces a LongPressButton's title while it requests.
class Circle : public uikit::View {
 public:
  explicit Circle(uikit::Rect frame = {});
  std::string className() const override { return "Circle"; }

  std::optional<uikit::Color> color;
  double lineWidth = 2;

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
  void rotation();
};

}  // namespace qf::ui
