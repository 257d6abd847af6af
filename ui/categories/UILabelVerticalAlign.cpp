#include "ui/categories/UILabelVerticalAlign.h"

#include "platform/ui/TextMetrics.h"

namespace qf::uikit {

namespace {

// The number of line pairs that fill the label's lines below (above) the text.
int paddingLines(const uikit::Label& label) {
  const int lines = label.numberOfLines;
  if (lines <= 0) return 0;
  // One line's height even when the text holds line breaks of its own; its
  // full height would count those lines as missing and overfill the label.
  const double h1 = uikit::TextMetrics::measure(label.text(), label.font, uikit::TextMetrics::kUnbounded, 1).height;
  if (h1 <= 0) return 0;
  const double h = uikit::TextMetrics::measure(label.text(), label.font, label.frame().width(), lines).height;
  const int n = static_cast<int>((h1 * lines - h) / h1);
  return n > 0 ? n : 0;
}

}  // namespace

void alignTop(uikit::Label& label) {
  const int n = paddingLines(label);
  std::string text = label.text();
  for (int i = 0; i < n; ++i) text += "\n ";
  if (n > 0) label.setText(text);
}

void alignBottom(uikit::Label& label) {
  const int n = paddingLines(label);
  std::string text = label.text();
  for (int i = 0; i < n; ++i) text = " \n" + text;
  if (n > 0) label.setText(text);
}

}  // namespace qf::uikit
