#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::cards {

// The pay-card chooser of the purchase pages: they hand it the card chosen
// so far, the business type ("1" current deposit, "2" fixed term) and a
// block that receives the card the user taps. The list is loaded each time
// the page shows; while fewer than five cards are bound it ends with a row
// that opens card binding. The rows come from the layout the buying pages
// register, so this target never links them. Made by name.
class ZQRSelectBankViewController : public shell::ZQRBaseViewController,
                                    public uikit::TableView::DataSource,
                                    public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRSelectBankViewController";
  static constexpr const char* kRowsLayout = "ZQRSelectBankTableViewCell";
  static constexpr const char* kCardRowIdentifier = "ZQRSelectBankTableViewCell";
  static constexpr const char* kAddRowIdentifier = "ZQRAddBankTableViewCell";
  static constexpr double kRowHeight = 60;
  static constexpr double kGapHeight = 10;
  static constexpr size_t kMostCards = 5;
  using SelectBankBlock = std::function<void(const ZQRBankCardModel& card)>;

  std::string className() const override { return kClassName; }
  // Registers the page and its layout under the page's name (again after a
  // registry was cleared).
  static void registerPage();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  virtual void setSelectBank(const std::optional<ZQRBankCardModel>& card, const std::string& busiType,
                             SelectBankBlock backSelectBankBlock);

  const std::optional<ZQRBankCardModel>& selectBank() const { return selectBank_; }
  const std::string& busiType() const { return busiType_; }
  const SelectBankBlock& selectBankBlock() const { return selectBankBlock_; }
  const std::vector<ZQRBankCardModel>& bankList() const { return bankList_; }

  void requestBankList();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { requestBankList(); }

  // Table callbacks.
  int numberOfSections(uikit::TableView&) override;
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  double heightForFooter(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::View> viewForFooter(uikit::TableView& table, int section) override;
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  std::weak_ptr<uikit::TableView> mainTableView;

 private:
  std::shared_ptr<ZQRSelectBankViewController> self() {
    return std::static_pointer_cast<ZQRSelectBankViewController>(sharedController());
  }
  bool offersAddRow() const { return bankList_.size() < kMostCards; }
  std::shared_ptr<uikit::TableViewCell> rowOfLayout(uikit::TableView& table, const std::string& identifier,
                                                    size_t object);
  void openBinding();

  std::optional<ZQRBankCardModel> selectBank_;
  std::string busiType_;
  SelectBankBlock selectBankBlock_;
  std::vector<ZQRBankCardModel> bankList_;
};

}  // namespace qf::cards
