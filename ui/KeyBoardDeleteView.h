#pragma once

#include "platform/ui/View.h"

namespace qf::ui {

// A drawn delete glyph: a left-pointing tag with a cross, filled while pressed.
class KeyBoardDeleteView : public uikit::View {
 public:
  explicit KeyBoardDeleteView(uikit::Rect frame = {});
  std::string className() const override { return "KeyBoardDeleteView"; }

  bool hielight() const { return hielight_; }
  void setHielight(bool on);
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;

 private:
  bool hielight_ = false;
};

}  // namespace qf::ui
