#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::buy {

// A purchase result shown in a window of its own above the whole app; the
// tabs and the pages underneath stay as they are while it is up.
class ZQRPayResultBaseViewController : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kWindowMark = "ZQRPayResultBaseViewController";
  using BtnClick = std::function<void(int64_t tag)>;

  // Makes the window on first use (root: a ZQRNav holding this page), makes
  // it key and visible, and keeps the block.
  void showViewControllerBtnClickBlock(BtnClick block);
  // Dismisses what the page presents, hides the window and gives up the key.
  void dissMissShowView();

  const std::shared_ptr<uikit::Window>& showWindow() const { return showWindow_; }
  const BtnClick& btnClick() const { return btnClick_; }

 protected:
  // The page's view from its registered layout (which connects the outlets);
  // a plain view when the layout is missing.
  void loadViewFromLayout(const std::string& layoutName);

 private:
  std::shared_ptr<uikit::Window> showWindow_;
  BtnClick btnClick_;
};

}  // namespace qf::buy
