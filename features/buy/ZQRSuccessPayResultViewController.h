#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayResultBaseViewController.h"
#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/ZQRButton.h"

namespace qf::buy {

// The result of a paid order: the bank card used, the amount (the table's
// header) and the steps that follow the purchase (its rows). Tag 1 switches
// to the Wealth tab; any other button (tag 0: the Mine tab's) goes to the
// caller's block.
class ZQRSuccessPayResultViewController : public ZQRPayResultBaseViewController,
                                          public uikit::TableView::DataSource,
                                          public uikit::TableView::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRSuccessPayResultViewController";
  static constexpr const char* kBankListResource = "Attachments/BankList";
  std::string className() const override { return "ZQRSuccessPayResultViewController"; }
  static void registerLayout();

  // A dictionary that is not one leaves the stored one.
  void showBankDic(const nlohmann::json& bankDic);
  // Steps are dictionaries with "title" and "subtitle"; `step` of them are done.
  void showResultwithShwoTitlesArray(const nlohmann::json& titles, int64_t step, const std::string& topTitle);
  void loadView() override;
  void viewDidLoad() override;
  // The buttons stay at the bottom of whatever height the navigation leaves
  // the page, the table above them.
  void viewDidLayoutSubviews() override;
  void btnClcik(const uikit::Button& button);

  // --- table
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;

  // The bank names by code of a bank-list property list; empty when the file
  // is missing, too large or malformed.
  static std::vector<std::pair<std::string, std::string>> readBankList(const std::filesystem::path& path);

  // Outlets of the layout.
  std::shared_ptr<uikit::TableView> table;
  std::shared_ptr<uikit::View> headerView;
  std::shared_ptr<uikit::Label> bankNameLabel;
  std::shared_ptr<uikit::Label> cardLabel;
  std::shared_ptr<uikit::Label> amountLabel;
  std::shared_ptr<uikit::ImageView> bankIcon;
  std::shared_ptr<uikit::Button> leftButton;
  std::shared_ptr<ui::ZQRButton> rightButton;
  // The icon asked for, by name (placeholders may have no pixels).
  std::string bankIconName;

 private:
  static std::string text(const nlohmann::json& dictionary, const char* key);
  nlohmann::json bankDic_ = nlohmann::json::object();
  std::vector<nlohmann::json> titles_;
  int64_t step_ = 0;
  std::string topTitle_;
};

}  // namespace qf::buy
