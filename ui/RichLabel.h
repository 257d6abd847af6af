#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

namespace qf::uikit {
class GestureRecognizer;
}

namespace qf::ui {

// A label whose given substrings answer taps, through one callback with the
// substring's index in the list.
class RichLabel : public uikit::Label {
 public:
  static constexpr const char* kTapAttribute = "TapName";

  static std::shared_ptr<RichLabel> initWithFrame(uikit::Rect frame);
  using uikit::Label::Label;
  std::string className() const override { return "RichLabel"; }

  // Also keeps a copy to mark.
  void setAttributedText(const uikit::AttributedString& text);
  // Marks the first occurrence of each string (strings not in the text are
  // skipped); set the attributed text first.
  void openTapOnTexts(const std::vector<std::string>& texts, std::function<void(int)> tapBlock);
  void tapAction(const uikit::GestureRecognizer& recognizer);
  // The attributes of the run under the point, as the text is drawn
  // (centred vertically, aligned as the label says).
  std::optional<uikit::TextAttributes> textAttributesAtPoint(uikit::Point point) const;

  uikit::AttributedString as;
  std::vector<std::string> texts;
  std::function<void(int)> tapBlock;
};

}  // namespace qf::ui
