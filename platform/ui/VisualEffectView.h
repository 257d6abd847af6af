#pragma once

#include "platform/ui/View.h"

namespace qf::uikit {

// Stands for the system's blur: a plain view that records its style (the
// stand-in draws no blur).
class VisualEffectView : public View {
 public:
  enum class Style { ExtraLight, Light, Dark };

  explicit VisualEffectView(Style style, Rect frame = {}) : View(frame), style_(style) {}
  std::string className() const override { return "VisualEffectView"; }
  Style style() const { return style_; }

 private:
  Style style_;
};

}  // namespace qf::uikit
