#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

class RQASActionSheet;

class RQActionSheetDelegate {
 public:
  virtual ~RQActionSheetDelegate() = default;
  // Action rows report their index; the bottom row reports the number of
  // action rows plus one.
  virtual void quorActionSheetActionAtIndex(RQASActionSheet& sheet, long index) = 0;
};

// The kit's bottom sheet: action rows and one bottom row, "取消" (type 0,
// any row closes the sheet) or "确定" (type 1, a two-option choice whose
// delegate moves the check marks and closes the sheet itself).
class RQASActionSheet : public uikit::View, public uikit::TableView::DataSource, public uikit::TableView::Delegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kBandHeight = 10;
  static constexpr double kShowDuration = 0.3;
  static constexpr double kCloseDuration = 0.2;

  // The title is not shown.
  static std::shared_ptr<RQASActionSheet> make(const std::string& title, std::weak_ptr<RQActionSheetDelegate> delegate,
                                               const std::vector<std::string>& actionTitles = {});
  RQASActionSheet();
  std::string className() const override { return "RQASActionSheet"; }

  // The new number of action rows.
  long addActionWithTitle(const std::string& title);
  const std::vector<std::string>& actionTitles() const { return actionTitles_; }
  long type = 0;
  std::weak_ptr<RQActionSheetDelegate> delegate;
  bool isSelectImage = false;
  const std::shared_ptr<uikit::ImageView>& firstimage() const { return firstimage_; }
  const std::shared_ptr<uikit::ImageView>& secondimage() const { return secondimage_; }
  const std::shared_ptr<uikit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<uikit::Button>& bodyView() const { return bodyView_; }
  double panelHeight() const;

  void showInView(const std::shared_ptr<uikit::View>& view);
  void clickBodyView();

  int numberOfSections(uikit::TableView&) override { return 2; }
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  double heightForHeader(uikit::TableView&, int section) override { return section == 1 ? kBandHeight : 0; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  void didSelectRow(uikit::TableView&, uikit::IndexPath indexPath) override;

 private:
  void build();
  std::vector<std::string> actionTitles_;
  std::shared_ptr<uikit::TableView> tableView_;
  std::shared_ptr<uikit::Button> bodyView_;
  std::shared_ptr<uikit::ImageView> firstimage_;
  std::shared_ptr<uikit::ImageView> secondimage_;
};

}  // namespace qf::accountkit::ui
