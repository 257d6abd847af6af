/*
 * Builds a consent sentence from contract names and remembers which stretch of it belongs to which
 * contract. The ranges recorded by make are the shared key: showIn passes them to the label as
 * strings, and contractAt compares a range with them to get the contract back.
 */
#include "features/buy/ZQRAgreementText.h"

#include <sstream>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Utf16.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::buy {

ZQRAgreementText ZQRAgreementText::make(const std::vector<ZQRProjectContracts>& contracts) {
  ZQRAgreementText out;
  out.text_ = "本人已阅读";
  for (const auto& contract : contracts) {
    const std::string part = "《" + contract.contractName + "》";
    // Measured before the name is appended, so it is where the link starts. The opening words take
    // 5 UTF-16 units, so a contract named "A" gets {5, 3}, brackets included, and the next link
    // starts at 8.
    const size_t location = uikit::utf16::length(out.text_);
    out.text_ += part;
    out.links_.push_back({{location, uikit::utf16::length(part)}, contract});
  }
  out.text_ += "且已理解上述内容，并承担相关风险。";
  return out;
}

std::vector<std::string> ZQRAgreementText::rangeStrings() const {
  std::vector<std::string> out;
  for (const auto& link : links_) {
    out.push_back("{" + std::to_string(link.range.location) + ", " + std::to_string(link.range.length) + "}");
  }
  return out;
}

std::optional<ZQRProjectContracts> ZQRAgreementText::contractAt(uikit::TextRange range) const {
  for (const auto& link : links_) {
    if (link.range == range) return link.contract;
  }
  return std::nullopt;
}

void ZQRAgreementText::showIn(ui::ZQRSImplifyTextLink& label, double width, double lineSpacing) const {
  if (text_.empty()) return;
  uikit::TextAttributes base;
  base.font = label.font;
  base.color = uikit::Color::rgb(102, 102, 102);
  base.custom["lineBreakMode"] = "charWrapping";
  // A stream writes 7 as "7", where std::to_string would give "7.000000" for a double.
  std::ostringstream spacing;
  spacing << lineSpacing;
  base.custom["lineSpacing"] = spacing.str();
  label.lineSpace = static_cast<float>(lineSpacing);
  label.backgroundColor = uikit::Color::clear();
  label.hightLightBackgroudColor = uikit::Color::clear();
  label.hightlightColor = uikit::Color::rgb(37, 145, 255);
  label.width = width;
  label.matchAttributedString(uikit::AttributedString(text_, base), rangeStrings());
  auto frame = label.frame();
  frame.size.width = width;
  // Read after spacing, width and text are set, as the height depends on them.
  frame.size.height = label.height();
  label.setFrame(frame);
}

}  // namespace qf::buy
