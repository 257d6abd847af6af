/*
 * Builds a row's subviews on demand and places them anew on each layout pass. The getters create a
 * label or image view on first use, put it in the content view and ask for layout. layoutSubviews
 * then takes a strip at the right for the accessory, gives the content view the remaining width
 * and places image and labels inside it. The margin override is one flag shared by the whole
 * process.
 */
#include "platform/ui/TableViewCell.h"

#include <atomic>

namespace qf::uikit {

namespace {
// Overrides each cell's margins only while they are read; layoutMargins_ is left alone, so
// clearing the flag brings the cell's own values back.
std::atomic<bool> allMarginsZero{false};
}  // namespace

EdgeInsets TableViewCell::layoutMargins() const { return allMarginsZero ? EdgeInsets{} : layoutMargins_; }

void TableViewCell::setAllLayoutMarginsZero(bool zero) { allMarginsZero = zero; }

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  backgroundColor = Color::white();
}

const std::shared_ptr<View>& TableViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
  }
  return contentView_;
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->font = Font::system(style_ == Style::Subtitle ? 12 : 17);
    detailTextLabel_->textColor = Color::rgb(142, 142, 147);
    if (style_ == Style::Value1) detailTextLabel_->textAlignment = TextAlignment::Right;
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView()->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::layoutSubviews() {
  double accessoryWidth = 0;
  // accessoryView is a plain field that can be reassigned without any call here, so the view
  // placed by the last pass is remembered. Without this, a replaced accessory would stay on the
  // row.
  if (placedAccessory_ && placedAccessory_ != accessoryView) {
    placedAccessory_->removeFromSuperview();
    placedAccessory_.reset();
  }
  if (accessoryView) {
    Rect f = accessoryView->frame();
    accessoryWidth = f.width() + 15;
    // In a 320 wide cell a 40 wide accessory sits at x 265, and the content view also gets 265.
    accessoryView->setFrame({bounds().width() - f.width() - 15, (bounds().height() - f.height()) / 2, f.width(), f.height()});
    if (accessoryView->superview().get() != this) addSubview(accessoryView);
    placedAccessory_ = accessoryView;
  } else if (accessoryType != AccessoryType::None) {
    accessoryWidth = 33;
  }
  Rect content{0, 0, bounds().width() - accessoryWidth, bounds().height()};
  contentView()->setFrame(content);
  double x = 15;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame({15, (content.height() - s.height) / 2, s.width, s.height});
    x = 15 + s.width + 15;
  }
  double w = content.width() - x - 15;
  // At a height of 44 the title takes y 4 to 22 and the detail 22 to 40. With just one of the two
  // labels, the other branch gives it the full height.
  if (textLabel_ && detailTextLabel_ && style_ == Style::Subtitle) {
    textLabel_->setFrame({x, 4, w, content.height() / 2 - 4});
    detailTextLabel_->setFrame({x, content.height() / 2, w, content.height() / 2 - 4});
  } else {
    if (textLabel_) textLabel_->setFrame({x, 0, w, content.height()});
    if (detailTextLabel_) detailTextLabel_->setFrame({x, 0, w, content.height()});
  }
  View::layoutSubviews();
}

std::string TableViewCell::describeContent() const {
  std::string s;
  if (selected_) s += "selected";
  switch (accessoryType) {
    case AccessoryType::DisclosureIndicator: {
      s += s.empty() ? "" : " ";
      s += "accessory=disclosure";
    } break;
    case AccessoryType::Checkmark: {
      s += s.empty() ? "" : " ";
      s += "accessory=checkmark";
    } break;
    default: break;
  }
  return s;
}

}  // namespace qf::uikit
