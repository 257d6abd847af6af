#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/mine/ZQROrderInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace qf::mine {

// One fixed-term order inside a row of the holdings list: the ordinary shape
// (title, earnings line, up to six rows) or, for the debt-transfer states 7
// to 10, the transfer shape; both end with the contract button.
class ZQRRegularItemCell : public uikit::View {
 public:
  using ContractBlock = std::function<void(const std::string& orderCode)>;
  struct StatusInfo {
    std::string name;
    uikit::Color color;
  };
  // Item type: 0 held, 1 processing, 2 completed.
  static std::shared_ptr<ZQRRegularItemCell> initWithFrame(uikit::Rect frame, const ZQROrderInfo& orderInfo,
                                                           int itemType, ContractBlock block);
  // The row's height; every row but the first has a 10 pt gap above it.
  static double heightForCell(const ZQROrderInfo& orderInfo, uikit::IndexPath indexPath);
  static StatusInfo getStatusInfo(const ZQROrderInfo& orderInfo, int itemType);
  static bool isTransferShape(const ZQROrderInfo& orderInfo);

  explicit ZQRRegularItemCell(uikit::Rect frame) : View(frame) {}
  std::string className() const override { return "ZQRRegularItemCell"; }

  void buttonClick();

  std::shared_ptr<uikit::Label> nameLabel;
  std::shared_ptr<uikit::Label> statusLabel;
  std::shared_ptr<uikit::Label> earnLabel;
  std::shared_ptr<uikit::Button> contractButton;
  // The key and value labels of the rows, top to bottom, and the note line.
  std::vector<std::pair<std::shared_ptr<uikit::Label>, std::shared_ptr<uikit::Label>>> rows;
  std::shared_ptr<uikit::Label> noteLabel;
  std::string orderCode;
  ContractBlock contractBlock;

 private:
  void createTitleCommonView(const ZQROrderInfo& orderInfo, int itemType, double height);
  void createTitleView(const ZQROrderInfo& orderInfo);
  void createContentView(const ZQROrderInfo& orderInfo);
  void createTransferView(const ZQROrderInfo& orderInfo);
  void createRows(const std::vector<std::pair<std::string, std::string>>& keyValues, double top);
  void createNote(const std::string& text);
  void createContractView();
};

}  // namespace qf::mine
