/*
 * Draws a filled tag behind a small white label; setting the title replaces the label and resizes
 * the view around it.
 */
#include "ui/ZQRDrewingView.h"

namespace qf::ui {

ZQRDrewingView::ZQRDrewingView() : View({0, 0, 0, kHeight}) { backgroundColor = uikit::Color::clear(); }

void ZQRDrewingView::setTitleName(const std::string& title) {
  titleName_ = title;
  if (label_) label_->removeFromSuperview();
  label_ = std::make_shared<uikit::Label>(uikit::Rect{5, 3, 0, 0});
  label_->font = uikit::Font::system(9);
  label_->textColor = uikit::Color::white();
  label_->setText(title);
  label_->sizeToFit();
  addSubview(label_);
  // The label starts at 5, so the added 10 leaves 5 on either side: a text 30 wide gives a tag 40
  // wide.
  setFrame({frame().origin, {label_->frame().width() + 10, kHeight}});
  setNeedsDisplay();
}

void ZQRDrewingView::addTagPath(uikit::DrawingContext& c, double w, double h) {
  c.moveTo({0, 5});
  c.addArcToPoint({0, 0}, {5, 0}, 5);
  c.addArcToPoint({w, 0}, {w, 5}, 5);
  c.lineTo({w, h});
  // The box ends at h - 5; only the tail at the right edge reaches h.
  c.lineTo({w - 10, h - 5});
  c.addArcToPoint({0, h - 5}, {0, h - 10}, 5);
  c.closePath();
}

void ZQRDrewingView::drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) {
  if (!titleName_) return;
  const uikit::Color fill = backClor_.value_or(uikit::Color::rgb(255, 0, 0));
  context.setFillColor(fill);
  context.setStrokeColor(uikit::Color::clear());
  addTagPath(context, rect.width(), rect.height());
  context.fillPath();
  // Filling uses up the current path, so the stroke needs it again.
  addTagPath(context, rect.width(), rect.height());
  context.strokePath();
}

}  // namespace qf::ui
