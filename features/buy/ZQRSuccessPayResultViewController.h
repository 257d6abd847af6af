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

namespace qf::buy {

// The result of a paid order: the bank card used, the amount and the steps
// that follow the purchase. Tag 1 switches to the Wealth tab; any other
// button (tag 0: the Mine tab's) goes to the caller's block.
class ZQRSuccessPayResultViewController : public ZQRPayResultBaseViewController {
 public:
  static constexpr const char* kBankListResource = "Attachments/BankList";
  std::string className() const override { return "ZQRSuccessPayResultViewController"; }

  // A dictionary that is not one leaves the stored one.
  void showBankDic(const nlohmann::json& bankDic);
  // Steps are dictionaries with "title" and "subtitle"; `step` of them are done.
  void showResultwithShwoTitlesArray(const nlohmann::json& titles, int64_t step, const std::string& topTitle);
  void viewDidLoad() override;

  size_t numberOfRows() const { return titles_.size(); }
  std::shared_ptr<ZQRSuccessPayResultTbleViewCell> cellForRow(int row) const;
  double heightForRow(int row) const;
  void btnClcik(const uikit::Button& button);

  // The bank names by code of a bank-list property list; empty when the file
  // is missing, too large or malformed.
  static std::vector<std::pair<std::string, std::string>> readBankList(const std::filesystem::path& path);

  std::shared_ptr<uikit::Label> bankNameLabel;
  std::shared_ptr<uikit::Label> cardLabel;
  std::shared_ptr<uikit::Label> amountLabel;
  std::shared_ptr<uikit::ImageView> bankIcon;
  std::string bankIconName;
  std::shared_ptr<uikit::Button> leftButton;
  std::shared_ptr<uikit::Button> rightButton;

 private:
  static std::string text(const nlohmann::json& dictionary, const char* key);
  nlohmann::json bankDic_ = nlohmann::json::object();
  std::vector<nlohmann::json> titles_;
  int64_t step_ = 0;
  std::string topTitle_;
};

}  // namespace qf::buy
