#include "network/UITextFieldBankCard.h"

#include "network/NSStringCommon.h"
#include "platform/ui/Utf16.h"

namespace qf::network {

bool showCardNoWithSpace(uikit::TextField& field, uikit::TextRange range, const std::string& string) {
  const std::string current = field.text();
  const size_t length = uikit::utf16::length(current);
  if (current.empty() && string == "0") return false;
  if (length > 22) return false;
  if (range.location > length || range.length > length - range.location) return false;

  const size_t caret = range.location + range.length + uikit::utf16::length(string);
  const size_t blanksBefore = getSpaceNumber(current);
  std::string text = uikit::utf16::substring(current, 0, range.location) + string +
                     uikit::utf16::substring(current, range.location, length - range.location);
  std::string grouped = getCardNumberBySpacke(text).value_or(text);
  field.setText(grouped);
  const size_t blanksAfter = getSpaceNumber(grouped);
  const long long target = static_cast<long long>(caret + blanksAfter) - static_cast<long long>(blanksBefore);
  const size_t groupedLength = uikit::utf16::length(grouped);
  size_t offset = target < 0 ? 0 : static_cast<size_t>(target);
  if (offset > groupedLength) offset = groupedLength;
  field.setSelectedRange({offset, 0});
  return true;
}

}  // namespace qf::network
