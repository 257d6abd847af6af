#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// A row of a table: page content goes into contentView. The text and detail
// labels and the image view are made (and added) on first use.
class TableViewCell : public View {
 public:
  enum class Style { Default, Value1, Value2, Subtitle };
  enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
  enum class SelectionStyle { None, Blue, Gray, Default };

  explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
  std::string className() const override { return "TableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView();
  const std::shared_ptr<Label>& textLabel();
  const std::shared_ptr<Label>& detailTextLabel();
  const std::shared_ptr<ImageView>& imageView();
  AccessoryType accessoryType = AccessoryType::None;
  std::shared_ptr<View> accessoryView;
  SelectionStyle selectionStyle = SelectionStyle::Default;
  std::shared_ptr<View> selectedBackgroundView;
  EdgeInsets separatorInset{0, 15, 0, 0};
  // The margins a cell's content keeps from its edges; an app may make every
  // cell's margins zero at once.
  EdgeInsets layoutMargins() const;
  void setLayoutMargins(EdgeInsets margins) { layoutMargins_ = margins; }
  static void setAllLayoutMarginsZero(bool zero);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false) { selected_ = selected; }
  bool highlighted = false;
  // Called when the table hands the cell out again.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  std::string describeContent() const override;

 private:
  Style style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> placedAccessory_;
  bool selected_ = false;
  EdgeInsets layoutMargins_{8, 16, 8, 16};
};

}  // namespace qf::uikit
