/*
 * Builds bar items through one factory per kind, each setting the private kind and the fields that
 * kind uses while the rest keep their defaults. Items are made as shared pointers because
 * sendAction() calls shared_from_this().
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace qf::uikit {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title) {
  auto b = std::make_shared<BarButtonItem>();
  b->kind_ = Kind::Title;
  b->title = title;
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image) {
  auto b = std::make_shared<BarButtonItem>();
  b->kind_ = Kind::Image;
  b->image = std::move(image);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto b = std::make_shared<BarButtonItem>();
  b->kind_ = Kind::Custom;
  b->customView_ = std::move(view);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto b = std::make_shared<BarButtonItem>();
  b->kind_ = Kind::FixedSpace;
  b->width = width;
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
  auto b = std::make_shared<BarButtonItem>();
  // The width stays 0, so only the kind tells this from a fixed spacer of width 0.
  b->kind_ = Kind::FlexibleSpace;
  return b;
}

}  // namespace qf::uikit
