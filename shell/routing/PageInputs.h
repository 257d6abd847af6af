#pragma once

#include <string>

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

}  // namespace qf::shell
