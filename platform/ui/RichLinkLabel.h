#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextFrame.h"

namespace qf::uikit {

class LongPressGestureRecognizer;

// A multi-line label of rich text that finds links in it and draws inline
// images. Links are web addresses ("http://", "https://" or "www." up to a
// blank), telephone numbers (7 to 15 digits among "+" and "-") and e-mail
// addresses, besides spans the text already marks as links; each becomes a
// TextAttributes::kLink span named by its own text. A long press on a link
// reports that text. Inline images are one attachment character carrying
// the image's name under kAttachment.
class RichLinkLabel : public Label {
 public:
  static constexpr const char* kAttachment = "attachment";
  // The character an inline image stands on.
  static constexpr const char* kAttachmentCharacter = "\xEF\xBF\xBC";

  // Made through make(), which also installs the long press.
  static std::shared_ptr<RichLinkLabel> make(Rect frame = {});
  explicit RichLinkLabel(Rect frame = {});
  std::string className() const override { return "RichLinkLabel"; }

  EdgeInsets textInsets;
  double lineHeightMultiple = 1;
  Color linkColor = Color::rgb(0, 122, 255);
  Color activeLinkColor = Color::rgb(0, 122, 255);
  std::optional<Color> activeLinkBackground;
  std::function<void(const std::string& link)> longPressLinkHandler;

  // Sets the text with its links found and coloured.
  void setRichText(const AttributedString& text);
  // The link under the point (label coordinates), if any.
  std::optional<std::string> linkAtPoint(Point point) const;
  // The link being pressed, drawn with the active colours.
  const std::optional<std::string>& activeLink() const { return activeLink_; }
  // Width and height the text needs within `maxWidth`, insets included.
  Size preferredSizeWithMaxWidth(double maxWidth) const;
  // The inline images' names in text order.
  std::vector<std::string> attachmentNames() const;

  // The links of a plain text as UTF-16 ranges, in text order.
  static std::vector<TextRange> detectLinks(std::string_view text);
  // The text with every code that `isCode` accepts and `table` names turned
  // into an inline image named `imagePrefix` + the table's name; anything
  // else stays text.
  static AttributedString convertExpressions(std::string_view text, const std::map<std::string, std::string>& table,
                                             const std::string& imagePrefix,
                                             const std::function<bool(std::string_view)>& isCode);

  std::optional<Point> pointOfText(const std::string& text) const override;

 private:
  struct LaidLine {
    TextFrame::Line line;
    double top = 0;
    double height = 0;
  };
  std::vector<LaidLine> layoutLines(double width) const;
  void pressChanged(LongPressGestureRecognizer& press);
  std::optional<std::string> activeLink_;
};

}  // namespace qf::uikit
