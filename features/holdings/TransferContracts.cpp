/*
 * Lays out a line of text with tappable contract names and opens the web page of a contract. Links
 * are passed to the label as text ranges, worked out while the line is put together.
 */
#include "features/holdings/TransferContracts.h"

#include "features/holdings/TransferText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Utf16.h"
#include "ui/ZQRSImplifyTextLink.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::holdings {

double showContractLine(ui::ZQRSImplifyTextLink& label, const std::string& lead, const std::vector<std::string>& pieces,
                        const std::string& tail, uikit::Color color, uikit::Color linkColor, double width,
                        const std::shared_ptr<ui::ZQRSImplifyTextLinkDelegate>& delegate) {
  std::string text = lead;
  std::vector<std::string> links;
  for (const auto& piece : pieces) {
    // The range is "{start, length}" in UTF-16 units, taken before the piece is appended: a lead
    // of 4 units and a piece of 6 give "{4, 6}". Byte counts would misplace links in Chinese text.
    links.push_back("{" + std::to_string(uikit::utf16::length(text)) + ", " +
                    std::to_string(uikit::utf16::length(piece)) + "}");
    text += piece;
  }
  text += tail;
  uikit::TextAttributes base = textAttributes(color, label.font);
  base.custom["lineBreakMode"] = "charWrapping";
  base.custom["lineSpacing"] = "7";
  label.lineSpace = 7;
  label.backgroundColor = uikit::Color::clear();
  label.hightLightBackgroudColor = uikit::Color::clear();
  label.hightlightColor = linkColor;
  // Width, colours and spacing are set before the text is matched and the height is read.
  label.width = width;
  label.matchAttributedString(uikit::AttributedString(text, base), links);
  label.delegate = delegate;
  return label.height();
}

void openContract(const buy::ZQRProjectContracts& contract, const std::shared_ptr<uikit::NavigationController>& nav) {
  if (contract.contractUrl.empty() || !nav) return;
  auto page = web::ZQRWebViewUtils().createWebViewWithUrl(contract.contractUrl, contract.contractName);
  if (!page) return;
  // Only a ZQRWebViewController that does not report isUIWebView is scaled; other pages are pushed
  // unchanged.
  if (auto webPage = std::dynamic_pointer_cast<web::ZQRWebViewController>(page); webPage && !webPage->isUIWebView())
    webPage->setScalesPageToFit(true);
  nav->push(page, true);
}

}  // namespace qf::holdings
