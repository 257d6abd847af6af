#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/MainThread.h"

namespace qf::uikit {

class Image;

// A layer holds a view's look (corners, border, shadow) and any sublayers a
// page adds for drawing. Subviews are not mirrored as sublayers.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  virtual ~Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  virtual std::string className() const { return "Layer"; }

  Rect frame;
  std::optional<Color> backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  // A view's layer holds the view's alpha here (View::alpha reads and
  // writes it), so a view faded through either is faded for touches and the
  // screen alike. Written from the main queue only (checked in a debug build).
  MainQueueField<double> opacity{"Layer::opacity", 1};
  bool masksToBounds = false;
  bool hidden = false;
  Transform transform;
  Color shadowColor = Color::black();
  float shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;
  std::shared_ptr<Image> contents;
  std::string name;

  Rect bounds() const { return {0, 0, frame.width(), frame.height()}; }
  // A point of `from`'s coordinates in this layer's, through the frames of
  // the two layers' superlayer chains (transforms play no part); `from`
  // none is the root of this layer's chain.
  Point convertPointFrom(Point p, const Layer* from) const;
  // Whether the point (in this layer's coordinates) lies in its bounds.
  bool containsPoint(Point p) const;

  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
  void removeFromSuperlayer();
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

  // The layer whose shape cuts this one (a shape layer in practice).
  void setMask(std::shared_ptr<Layer> mask) { mask_ = std::move(mask); }
  const std::shared_ptr<Layer>& mask() const { return mask_; }

  // A second animation under the same key replaces the first.
  void addAnimation(const LayerAnimation& animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  const LayerAnimation* animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

 private:
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
  std::shared_ptr<Layer> mask_;
  std::vector<std::pair<std::string, LayerAnimation>> animations_;
  unsigned anonymous_ = 0;
};

}  // namespace qf::uikit
