#include "platform/ui/AlertButtonList.h"

#include "platform/ui/DumpText.h"

namespace qf::uikit {

// With titles A and B, cancel index 1 and index 0 marked "destructive", the result is
// buttons=["A"(destructive),"B"(cancel)]; an index of -1 marks nothing.
std::string AlertButtonList::describeButtons(int marked, const std::string& mark) const {
  std::string s = "buttons=[";
  for (int i = 0; i < numberOfButtons(); ++i) {
    s += i ? "," : "";
    s += dumpQuote(titles_[static_cast<size_t>(i)]);
    if (i == cancelIndex_) s += "(cancel)";
    if (i == marked) s += "(" + mark + ")";
  }
  return s + "]";
}

}  // namespace qf::uikit
