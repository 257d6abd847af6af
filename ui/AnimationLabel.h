#pragma once

#include <functional>
#include <string>

#include "platform/ui/Label.h"

namespace qf::ui {

// A label that types its text in, one character every 20 ms, and can fade
// itself out after a pause.
class AnimationLabel : public uikit::Label {
 public:
  static constexpr double kStep = 0.02;
  using Label::Label;
  std::string className() const override { return "AnimationLabel"; }

  const std::string& str() const { return str_; }
  bool noAnimation() const { return noAnimation_; }
  // On: the next texts are only kept, not typed.
  void setNoAnimation(bool on) { noAnimation_ = on; }

  // Keeps the text and types it in unless typing is off; the visible text
  // changes only through the typing steps.
  void setText(const std::string& text);
  void startAnimation();
  // The visible text at once, leaving str and noAnimation alone.
  void configText(const std::string& text) { Label::setText(text); }
  void superTxt(const std::string& text) { Label::setText(text); }
  // After 1.5 s a 2 s fade; then the text is cleared, the block runs and the
  // label is opaque again.
  void hidenRespectWithBlock(std::function<void()> block);

 private:
  void typeStep(size_t i, size_t n);
  std::string str_;
  bool noAnimation_ = false;
};

}  // namespace qf::ui
