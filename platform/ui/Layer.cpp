/*
 * Maintains a tree of layers with a keyed list of animations, and converts points between layers.
 * A parent owns its sublayers while a child points back weakly, so insertion and removal update
 * both sides together. Point conversion climbs those back links.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

namespace qf::uikit {

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  if (!layer || layer.get() == this) return;
  // This copy keeps the layer alive if the argument refers to an entry of the old parent's list,
  // which the removal below erases.
  auto keep = layer;
  layer->removeFromSuperlayer();
  // Clamped after the removal, because moving a layer within its own parent shortens the list:
  // with three sublayers, index 3 becomes 2.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto& v = parent->sublayers_;
  v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& l) { return l.get() == this; }), v.end());
}

void Layer::addAnimation(const LayerAnimation& animation, const std::string& key) {
  // Unnamed animations get keys such as anonymous-1, so they don't replace one another.
  std::string k = key.empty() ? "anonymous-" + std::to_string(++anonymous_) : key;
  removeAnimation(k);
  animations_.emplace_back(k, animation);
}

void Layer::removeAnimation(const std::string& key) {
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [&](const auto& a) { return a.first == key; }),
                    animations_.end());
}

void Layer::removeAllAnimations() { animations_.clear(); }

// The pointer refers into the animation list, so don't hold it across adding or removing
// animations.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  for (const auto& a : animations_) {
    if (a.first == key) return &a.second;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> out;
  for (const auto& a : animations_) out.push_back(a.first);
  return out;
}

}  // namespace qf::uikit

namespace qf::uikit {

namespace {

// Point (1, 1) of a layer at (10, 20) whose parent is at (5, 5) becomes (16, 26).
Point layerToRoot(const Layer* layer, Point p) {
  for (auto* l = layer; l; ) {
    p.x += l->frame.origin.x;
    p.y += l->frame.origin.y;
    auto up = l->superlayer();
    l = up.get();
  }
  return p;
}

}  // namespace

Point Layer::convertPointFrom(Point p, const Layer* from) const {
  Point inRoot = from ? layerToRoot(from, p) : p;
  Point origin = layerToRoot(this, {0, 0});
  return {inRoot.x - origin.x, inRoot.y - origin.y};
}

bool Layer::containsPoint(Point p) const {
  // The right and bottom edges are outside: a layer 10 wide contains x 0 but not x 10.
  return p.x >= 0 && p.y >= 0 && p.x < frame.width() && p.y < frame.height();
}

}  // namespace qf::uikit
