/*
 * A view for one collection item, tagged with the reuse identifier that decides which pool it
 * returns to; its content view is made on first request and refitted to the cell's bounds at each
 * layout pass.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {

class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(std::string reuseIdentifier = {})
      : View(Rect{0, 0, 50, 50}), reuseIdentifier_(std::move(reuseIdentifier)) {}
  std::string className() const override { return "CollectionViewCell"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() {
    if (!contentView_) {
      contentView_ = std::make_shared<View>(bounds());
      addSubview(contentView_);
    }
    return contentView_;
  }
  bool selected = false;
  // Runs when a pooled cell is dequeued, before the caller fills it; overrides can clear the
  // previous item's state here.
  virtual void prepareForReuse() {}
  void layoutSubviews() override {
    if (contentView_) contentView_->setFrame(bounds());
    View::layoutSubviews();
  }

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
};

}  // namespace qf::uikit
