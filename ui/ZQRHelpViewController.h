#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::uikit {
class Label;
class VisualEffectView;
}  // namespace qf::uikit

namespace qf::ui {

// The modal help page: a title, an explanation and the service hotline,
// whose two number parts open the call box. Laid out by the layout
// "ZQRHelpViewController"; closed by its close button, after which
// `disBlock` runs. A logout closes it with the other popups.
class ZQRHelpViewController : public uikit::ViewController, public ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kLayoutName = "ZQRHelpViewController";
  static constexpr const char* kCloseButtonId = "help-close";

  static void registerLayout();
  // A new page from the layout, given the texts and presented by `from`.
  static std::shared_ptr<ZQRHelpViewController> showViewTitle(const std::string& title, const std::string& content,
                                                              const std::shared_ptr<uikit::ViewController>& from);
  std::string className() const override { return "ZQRHelpViewController"; }

  void closedBtnclick();
  void loadView() override;
  void viewDidLoad() override;
  void showViewTitle(const std::string& title, const std::string& content);
  void coreLabel(ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;
  // The blurred backdrop, from system version 8 on; call before showing.
  void upToolbar();

  std::function<void()> disBlock;
  std::shared_ptr<uikit::VisualEffectView> blurEffectView;
  std::weak_ptr<uikit::View> mainView;
  std::weak_ptr<uikit::Label> titleLable;
  std::weak_ptr<uikit::Label> contentLable;
  std::weak_ptr<ZQRSImplifyTextLink> linkLable;

 private:
  std::string title_;
  std::string content_;
};

}  // namespace qf::ui
