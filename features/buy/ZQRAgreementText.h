#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "platform/ui/Geometry.h"

namespace qf::ui {
class ZQRSImplifyTextLink;
}

namespace qf::buy {

// The consent line of the purchase pages: "本人已阅读《A》《B》且已理解上述内容，
// 并承担相关风险。" with each bracketed name a link to its contract. Ranges are
// in UTF-16 units, as the link label counts them.
class ZQRAgreementText {
 public:
  struct Link {
    uikit::TextRange range;
    ZQRProjectContracts contract;
  };

  // An empty list still gives the consent line, without links.
  static ZQRAgreementText make(const std::vector<ZQRProjectContracts>& contracts);

  const std::string& text() const { return text_; }
  const std::vector<Link>& links() const { return links_; }
  // The ranges in the label's "{loc, len}" form.
  std::vector<std::string> rangeStrings() const;
  // The contract of the tapped link, found by its range (a name contained
  // in another, "风险揭示书" in "产品风险揭示书", still finds its own).
  std::optional<ZQRProjectContracts> contractAt(uikit::TextRange range) const;

  // Shows the text in the label: the label's font, grey 102, character
  // wrapping, the line spacing (7 unless given), blue links on a clear
  // background, `width` wide and as high as the text. One never made leaves
  // the label as it is.
  void showIn(ui::ZQRSImplifyTextLink& label, double width, double lineSpacing = 7) const;

 private:
  std::string text_;
  std::vector<Link> links_;
};

}  // namespace qf::buy
