#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::mine {

class ZQRMyOrdersModel;

// A reservation order: the reserved package, its amount, the sale date and
// the rush-purchase window, a state badge worked out from the server's own
// times, and the pay button. Made from the layout "ZQRMyOrderCell"; the
// page hands it a shared ZQRMyOrdersModel.
class ZQRMyOrderCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRMyOrderCell";
  using TapBlock = std::function<void(const std::shared_ptr<ZQRMyOrdersModel>& order)>;

  // 1 not started, 2 in progress, 3 expired; 0 when a time is missing.
  enum State : int64_t { kUnknown = 0, kNotStarted = 1, kInProgress = 2, kExpired = 3 };

  explicit ZQRMyOrderCell(std::string reuseIdentifier = kLayoutName);
  std::string className() const override { return "ZQRMyOrderCell"; }

  // The first object of the layout (registered on first use).
  static std::shared_ptr<ZQRMyOrderCell> loadFromLayout();
  // Judged on the server's clock alone: both bounds count as in progress.
  static int64_t stateOf(const ZQRMyOrdersModel& order);

  void awakeFromNib();
  void updateDisplay() override;
  void whatStatue(int64_t state);
  void btnClick(TapBlock callback) { tapBlock_ = std::move(callback); }
  void btnPayClick();

  std::shared_ptr<uikit::Label> labelTitle;
  std::shared_ptr<uikit::Label> labelCountNumber;
  std::shared_ptr<uikit::Label> labelBeginTime;
  std::shared_ptr<uikit::Label> labelEndTime;
  std::shared_ptr<uikit::Label> labelState;
  std::shared_ptr<uikit::Button> btnPay;
  std::shared_ptr<ZQRMyOrdersModel> model;

 private:
  TapBlock tapBlock_;
};

}  // namespace qf::mine
