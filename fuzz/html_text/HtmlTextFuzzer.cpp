// HTML from a reply, turned into attributed text as a label shows it.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/ui/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  auto text = qf::uikit::HtmlText::toAttributedString(qf::fuzz::textOf(data, size));
  (void)text.string();
  return 0;
}
