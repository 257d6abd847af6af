#pragma once

#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace qf::uikit {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Text (plain or attributed) measured with TextMetrics. Setting the plain
// text drops the attributes; the attributed text's characters become the
// plain text. Spans of the attributed text marked as links are texts of
// their own to a person: each is found by its text and tapped where it is
// shown (lines laid out from the top of the text block, which is centred
// in the label's height, and aligned as the label says).
class Label : public View {
 public:
  explicit Label(Rect frame = {});
  std::string className() const override { return "Label"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  // An empty attributed text clears the label.
  void setAttributedText(const AttributedString& text);

  Font font = Font::system(17);
  Color textColor = Color::black();
  std::optional<Color> highlightedTextColor;
  bool highlighted = false;
  TextAlignment textAlignment = TextAlignment::Natural;
  // 0 = as many lines as the text needs.
  int numberOfLines = 1;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  bool adjustsFontSizeToFitWidth = false;
  double preferredMaxLayoutWidth = 0;

  // The size of the text itself (one line, or wrapped at the width of
  // `size` for multi-line labels).
  Size sizeThatFits(Size size) const override;
  std::optional<Size> intrinsicContentSize() const override;
  // What the label shows at its current width (lines cut by numberOfLines).
  Size textSize() const;

  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override;
  std::optional<Point> pointOfText(const std::string& text) const override;
  // The texts of the attributed text's links, in text order.
  std::vector<std::string> linkTexts() const;

 private:
  std::string text_;
  std::optional<AttributedString> attributed_;
};

}  // namespace qf::uikit
