#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::cards {

// The card-binding page as its openers see it: the page to return to and
// what to do once a card is bound. The binding form itself is not here yet;
// the page keeps its inputs and sends nothing.
class ZQRCardRelationVc : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kClassName = "ZQRCardRelationVc";
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  void setMarkVc(const std::shared_ptr<uikit::ViewController>& page) { markVc_ = page; }
  std::shared_ptr<uikit::ViewController> markVc() const { return markVc_.lock(); }
  void setBindSuccess(std::function<void()> block) { bindSuccess_ = std::move(block); }
  const std::function<void()>& bindSuccess() const { return bindSuccess_; }

 private:
  std::weak_ptr<uikit::ViewController> markVc_;
  std::function<void()> bindSuccess_;
};

}  // namespace qf::cards
