#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::uikit {
class NavigationController;
}

namespace qf::wealth {

class ZQRSingleProductModel;

// What the product lists do when a product is tapped.
namespace producttaps {

inline constexpr const char* kFixedDetailPage = "ZQRFixedFinacialDetailViewController";
inline constexpr const char* kCurrentDetailPage = "ZQRCurrentFinancialVC";

// "vendorcode" and "displaycode" (each "" when absent), or null when the
// product has no display code.
nlohmann::json clickParams(const ZQRSingleProductModel& product);
// The page a product tap leads to, as the click names it.
std::string targetPageName(const ZQRSingleProductModel& product);
// Opens the product: its web page when it carries an address (after the
// second click naming the address), else the fixed-term detail page with a
// bare product or the current-deposit page; another kind opens nothing.
void openProduct(const ZQRSingleProductModel& product, const std::shared_ptr<uikit::NavigationController>& nav);
// Pushes the web page for the address (the bundled test page for
// "html5_test"; otherwise web addresses only, their variables filled), the
// tab bar hidden. A given widget name names the page.
void openWebPage(const std::string& url, const std::string& title, const std::optional<std::string>& widgetName,
                 const std::shared_ptr<uikit::NavigationController>& nav);

}  // namespace producttaps
}  // namespace qf::wealth
