#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit

namespace qf::session {

class MesCodeBtn;
class ZQRSingleFiled;

// The SMS-code popup: the masked phone the code went to, the code field with
// its own code button, and "确定", which hands the code to `infoBlock`,
// spins until the caller's request ends and reports `action` 1.
class ShortMsSendBox : public ui::InfoBox {
 public:
  static constexpr int64_t kCircleTag = 10;
  static constexpr int64_t kCloseTag = 2;

  static std::shared_ptr<ShortMsSendBox> initWithAction(std::function<void(int)> action) {
    return make<ShortMsSendBox>(std::move(action));
  }
  std::string className() const override { return "ShortMsSendBox"; }
  void initBox(std::function<void(int)> action) override;

  double offHeight() const override;
  void show() override;
  void hiden() override;
  void postHiden() { hiden(); }

  void setPhoneNumber(const std::string& phone);
  const std::string& phoneNumber() const { return phoneNumber_; }
  // "123****789": the first three, four stars, the last three; none for four
  // characters or fewer.
  static std::optional<std::string> markPhone(const std::string& phone);

  void openCircle();
  void closeCircle();
  void confirm();

  std::function<void(const std::string& code)> infoBlock;
  std::shared_ptr<ZQRSingleFiled> filed;
  std::shared_ptr<MesCodeBtn> sendBtn;
  std::shared_ptr<uikit::Button> btn;
  std::shared_ptr<uikit::Label> infoLabel;

 private:
  std::string phoneNumber_;
};

}  // namespace qf::session
