#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class ImageView;
class Label;
}  // namespace qf::uikit

namespace qf::cards {

// The coloured picture of a bound card: the bank's icon on a white disc, its
// name, the card kind and the masked number. Always (W - 32) x 260 / 686,
// the proportions of a real card, placed 16 in from the screen's left.
class BankCard : public uikit::View {
 public:
  static constexpr int64_t kSafeMarkTag = 77;

  static std::shared_ptr<BankCard> initWithTopOff(double topOff, const std::string& title,
                                                  const std::string& iconStr);
  using uikit::View::View;
  std::string className() const override { return "BankCard"; }

  // The card height for a screen width.
  static double heightForWidth(double screenWidth) { return (screenWidth - 32) * 260 / 686; }

  void setIsSafe(bool safe);
  bool isSafe() const { return isSafe_; }
  void configWithIdLast4Number(const std::string& text);
  // Runs the callback with this card on every tap.
  void configTapWithBlock(std::function<void(BankCard&)> block);

  std::shared_ptr<uikit::View> iconDisc;
  std::shared_ptr<uikit::ImageView> icon;
  std::shared_ptr<uikit::Label> nameLabel;
  // Pages overwrite its text ("借记卡" until then).
  std::shared_ptr<uikit::Label> cardkind;
  std::shared_ptr<uikit::Label> idLabel;
  std::function<void(BankCard&)> cardBlock;

 private:
  void build(const std::string& title, const std::string& iconStr);
  bool isSafe_ = false;
  bool tapAdded_ = false;
};

}  // namespace qf::cards
