#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::uikit {
class Button;
class ImageView;
class Label;
}  // namespace qf::uikit
namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class ZQRBankCardModel;

// The full-screen result page that slides up over the app window after an
// account operation: 0 card bound, 1 certification completed, 2 trade
// password changed, 3 set, 4 reset, 5 card change submitted. The bar's
// "完成" reports 0, the bottom button (when the kind and the user's flags
// give one) 1; a logout takes the page away and reports nothing.
class ZQRSuccessView : public uikit::View {
 public:
  static constexpr int64_t kCardTag = 111;
  static constexpr double kSlideSeconds = 0.25;
  static constexpr double kBounceSeconds = 0.1;
  static constexpr double kBarOffset = 30;

  static std::shared_ptr<ZQRSuccessView> initWithAction(std::function<void(int index)> action);
  using uikit::View::View;
  ~ZQRSuccessView() override;
  std::string className() const override { return "ZQRSuccessView"; }

  void setKind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  void setBankModel(std::shared_ptr<ZQRBankCardModel> model) { bankModel_ = std::move(model); }

  // Reads the user's flags, records the exposure, builds the content and
  // slides in over the app window.
  void show();
  // Slides out to the screen's bottom edge and leaves the window.
  void hiden();
  // The bar's "完成".
  void tapAction();

  // What a kind shows, for the user's flags; no button when `button` is none.
  struct Content {
    std::string barTitle, mainText, picture;
    std::optional<std::string> button;
  };
  static Content contentFor(int kind, bool hasTradePassword, bool isRiskTested);

  std::shared_ptr<uikit::View> bar;
  std::shared_ptr<uikit::Label> lab;
  std::shared_ptr<uikit::Button> doneButton;
  std::shared_ptr<uikit::ImageView> picture;
  std::shared_ptr<uikit::Label> mainLabel;
  std::shared_ptr<uikit::Label> explanation;
  std::shared_ptr<ui::LongPressButton> press;

 private:
  void build();
  void buildContent(const Content& content);
  void pressAction();
  void moveTo(double y, double seconds, std::function<void()> then);

  std::function<void(int)> action_;
  std::shared_ptr<ZQRBankCardModel> bankModel_;
  std::shared_ptr<platform::ObserverToken> logoutObserver_;
  std::vector<std::shared_ptr<uikit::View>> content_;
  int kind_ = 0;
  bool hasTradePassword_ = false;
  bool closing_ = false;
};

}  // namespace qf::cards
