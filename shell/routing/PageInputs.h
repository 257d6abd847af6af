#pragma once

#include <memory>
#include <string>

namespace qf::home {
class ZQRBannerItemModel;
}
namespace qf::wealth {
class ZQRProjectDetailModel;
class ZQRProjecCurrentModel;
}

namespace qf::shell {

// Inputs that the banner links set on pages they open directly; the pages
// implement them.

// The list title of the more-products list.
class ZQRTitleStrInput {
 public:
  virtual ~ZQRTitleStrInput() = default;
  virtual void setTitleStr(const std::string& title) = 0;
  virtual std::string titleStr() const = 0;
};

// The product kind of the more-products list: 1 activity, 2 fixed term, 3 current deposit.
class ZQRWealthTypeInput {
 public:
  virtual ~ZQRWealthTypeInput() = default;
  virtual void setWealthType(long long type) = 0;
  virtual long long wealthType() const = 0;
};

// The fixed-term list's style: 1 the staff list.
class ZQRFinancialStyleInput {
 public:
  virtual ~ZQRFinancialStyleInput() = default;
  virtual void setFinancialStyle(long long style) = 0;
  virtual long long financialStyle() const = 0;
};

// The Home tab's root page: the start-up hands it a tapped ad and asks it to
// reload on return to the foreground.
class ZQRHomePageActions {
 public:
  virtual ~ZQRHomePageActions() = default;
  virtual void showADWebPage(const std::shared_ptr<home::ZQRBannerItemModel>& ad) = 0;
  virtual void reloadData() = 0;
};

// The product a detail page shows, set before the push.
class ZQRProjectDetailInput {
 public:
  virtual ~ZQRProjectDetailInput() = default;
  virtual void setProjectDetailMoel(std::shared_ptr<wealth::ZQRProjectDetailModel> model) = 0;
  virtual std::shared_ptr<wealth::ZQRProjectDetailModel> projectDetailMoel() const = 0;
};

// The display code of the current-deposit product page, set before the push.
class ZQRDisplayCodeInput {
 public:
  virtual ~ZQRDisplayCodeInput() = default;
  virtual void setDisplayCode(const std::string& code) = 0;
  virtual std::string displayCode() const = 0;
};

// The current-deposit product a purchase page buys, set before the push
// (with its display code through ZQRDisplayCodeInput).
class ZQRCurrentProductInput {
 public:
  virtual ~ZQRCurrentProductInput() = default;
  virtual void setModel(std::shared_ptr<wealth::ZQRProjecCurrentModel> model) = 0;
  virtual std::shared_ptr<wealth::ZQRProjecCurrentModel> model() const = 0;
};

}  // namespace qf::shell
