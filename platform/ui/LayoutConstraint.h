#pragma once

#include <memory>
#include <string>

namespace qf::uikit {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// firstItem.firstAttribute <relation> secondItem.secondAttribute * multiplier + constant.
// A size constraint has no second item (and its multiplier is not used).
// Layout places the first item; the second item is read, never moved.
// Items are held weakly: a constraint never keeps a view alive.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& first, LayoutAttribute firstAttribute,
                                                LayoutRelation relation, const std::shared_ptr<View>& second,
                                                LayoutAttribute secondAttribute, double multiplier,
                                                double constant);
  static std::shared_ptr<LayoutConstraint> size(const std::shared_ptr<View>& view, LayoutAttribute dimension,
                                                double constant,
                                                LayoutRelation relation = LayoutRelation::Equal);

  std::shared_ptr<View> firstItem() const { return first_.lock(); }
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutRelation relation() const { return relation_; }
  std::shared_ptr<View> secondItem() const { return second_.lock(); }
  bool hasSecondItem() const { return hasSecond_; }
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  // Takes effect at the next layout.
  void setConstant(double c);
  // Below 1000 the constraint is optional: it gives way to required ones.
  // Set it before the constraint is activated.
  float priority = 1000;
  std::string identifier;

  // Installs the constraint on the nearest common ancestor of its items (the
  // first item itself for a size constraint); false when the items share no
  // ancestor. Deactivating removes it from that view.
  bool activate();
  void deactivate();
  bool isActive() const { return !installedOn_.expired(); }
  std::shared_ptr<View> installedOn() const { return installedOn_.lock(); }

 private:
  friend class View;
  void markPlacedView() const;
  std::weak_ptr<View> first_;
  LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
  LayoutRelation relation_ = LayoutRelation::Equal;
  std::weak_ptr<View> second_;
  bool hasSecond_ = false;
  LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
  double multiplier_ = 1;
  double constant_ = 0;
  std::weak_ptr<View> installedOn_;
};

}  // namespace qf::uikit
