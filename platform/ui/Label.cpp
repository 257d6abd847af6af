#include "platform/ui/Label.h"

#include "platform/ui/DumpText.h"
#include "platform/ui/TextMetrics.h"

namespace qf::uikit {

Label::Label(Rect frame) : View(frame) {
  userInteractionEnabled = false;
  opaque = false;
}

void Label::setText(const std::string& text) {
  assertMainThread("Label::setText");
  text_ = text;
  attributed_.reset();
  setNeedsLayout();
  setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
  assertMainThread("Label::setAttributedText");
  if (text.empty()) {
    attributed_.reset();
  } else {
    attributed_ = text;
  }
  text_ = text.string();
  setNeedsLayout();
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  double maxWidth = numberOfLines == 1 ? TextMetrics::kUnbounded : size.width;
  if (!(maxWidth > 0)) maxWidth = TextMetrics::kUnbounded;
  if (attributed_) return TextMetrics::measure(*attributed_, font, maxWidth, numberOfLines);
  return TextMetrics::measure(text_, font, maxWidth, numberOfLines);
}

std::optional<Size> Label::intrinsicContentSize() const {
  double w = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : TextMetrics::kUnbounded;
  return sizeThatFits({w, TextMetrics::kUnbounded});
}

Size Label::textSize() const { return sizeThatFits(frame().size); }

std::string Label::describeContent() const { return "text=" + dumpQuote(text_); }

}  // namespace qf::uikit
