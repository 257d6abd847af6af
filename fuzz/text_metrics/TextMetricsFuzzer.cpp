// A product description as a label measures and lays it out: byte 0 picks
// the width (0 for one unbounded line), the rest is the HTML.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/TextFrame.h"
#include "platform/ui/TextMetrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  if (size == 0) return 0;
  using qf::uikit::TextMetrics;
  const double width = data[0] == 0 ? TextMetrics::kUnbounded : static_cast<double>(data[0]) * 2;
  const auto font = qf::uikit::Font::system(15);
  const auto text = qf::uikit::HtmlText::toAttributedString(qf::fuzz::textOf(data + 1, size - 1), font);
  (void)TextMetrics::measure(text, font, width, data[0] % 4);
  (void)TextMetrics::measure(text.string(), font, width);
  (void)TextMetrics::lineRanges(text, font, width);
  qf::uikit::TextFrame frame(text, font, {0, 0, width == TextMetrics::kUnbounded ? 1e6 : width, 2000});
  (void)frame.lines().size();
  return 0;
}
