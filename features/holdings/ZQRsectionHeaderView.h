#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::holdings {

// The header of the rate ladder: four equal columns of white titles on blue,
// tagged 2000 to 2003.
class ZQRsectionHeaderView : public uikit::View {
 public:
  static constexpr int64_t kFirstTag = 2000;
  static constexpr double kHeight = 30;

  static std::shared_ptr<ZQRsectionHeaderView> initWithFrame(const uikit::Rect& frame,
                                                             const std::vector<std::string>& titles);
  std::string className() const override { return "ZQRsectionHeaderView"; }

  // The four labels, made on first use.
  const std::vector<std::shared_ptr<uikit::Label>>& titleArray();

 private:
  using uikit::View::View;
  std::vector<std::shared_ptr<uikit::Label>> titleArray_;
};

}  // namespace qf::holdings
