#pragma once

#include <memory>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::accountkit::ui {

// One country or area of the chooser: flag, name and dialling code.
class RQASCountryCodeTableViewCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "com.Quor.LoginSDK.RQASCountryCodeTableViewCellIdentifier";
  static std::shared_ptr<RQASCountryCodeTableViewCell> make();
  std::string className() const override { return "RQASCountryCodeTableViewCell"; }

  std::shared_ptr<uikit::Label> countryNameLabel;
  std::shared_ptr<uikit::Label> codeLabel;
  std::shared_ptr<uikit::ImageView> countryImageView;
  std::shared_ptr<uikit::View> separateView;
  std::shared_ptr<uikit::View> topSeparateView;
  std::shared_ptr<uikit::View> backGroundView;

  void refreshData(const RQASCountryCodeModel& model);
  // Hides the line over the row (every row of a section but the first).
  void setFirstCell(bool hidden);

  RQASCountryCodeTableViewCell();
};

}  // namespace qf::accountkit::ui
