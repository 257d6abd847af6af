#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "platform/ui/Color.h"

namespace qf::uikit {
class NavigationController;
}
namespace qf::ui {
class ZQRSImplifyTextLink;
struct ZQRSImplifyTextLinkDelegate;
}  // namespace qf::ui

namespace qf::holdings {

// The contract line of the transfer pages: `lead`, then one link piece per
// contract, then `tail`, in `color` with character wrapping and line spacing
// 7, links in `linkColor` on no highlight, `width` wide. Gives the height
// the text needs.
double showContractLine(ui::ZQRSImplifyTextLink& label, const std::string& lead, const std::vector<std::string>& pieces,
                        const std::string& tail, uikit::Color color, uikit::Color linkColor, double width,
                        const std::shared_ptr<ui::ZQRSImplifyTextLinkDelegate>& delegate);

// Opens the contract's web page (scaled to fit on the modern web-view kind);
// one without an address opens nothing.
void openContract(const buy::ZQRProjectContracts& contract, const std::shared_ptr<uikit::NavigationController>& nav);

// Opens the first contract, in list order, whose name the tapped link holds.
template <class Contract>
void openLinkedContract(const std::vector<Contract>& contracts, const std::string& link,
                        const std::shared_ptr<uikit::NavigationController>& nav) {
  for (const buy::ZQRProjectContracts& contract : contracts) {
    if (contract.contractName.empty() || link.find(contract.contractName) == std::string::npos) continue;
    openContract(contract, nav);
    return;
  }
}

}  // namespace qf::holdings
