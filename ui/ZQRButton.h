#pragma once

#include <memory>
#include <optional>

#include "ui/CicleView.h"
#include "ui/TKRoundedView.h"

namespace qf::ui {

// The styled action button of the pages: its fill follows its enabled and
// highlighted states, and it can show a small spinner beside its title
// while the page waits for a request.
class ZQRButton : public TKRoundedView {
 public:
  explicit ZQRButton(uikit::Rect frame = {});
  std::string className() const override { return "ZQRButton"; }

  std::optional<uikit::Color> backGroudColor;
  std::optional<uikit::Color> heightColor;
  // RGB(204,204,204) when none was set.
  uikit::Color disEnabledColor();
  void setDisEnabledColor(std::optional<uikit::Color> color) { disEnabledColor_ = color; }
  const std::shared_ptr<CicleView>& layerView() const { return layerView_; }

  void loadButton();
  // Layouts call this after filling in their outlets.
  void awakeFromNib() { loadButton(); }
  void setDisEnabledButtonColor();
  // No colour means clear; a disabled button keeps its disabled fill.
  void chageBackgounCorlor(std::optional<uikit::Color> color);

  void buttonType_lightYellow();
  void buttonType_white();
  void buttonType_blue();
  void buttonType_active();

  void showloadingView();
  void endlodingView();
  void noneCorners();

  void setEnabled(bool enabled) override;
  void setHighlighted(bool highlighted) override;

 private:
  void style(uikit::Color normal, uikit::Color highlighted, uikit::Color title, uikit::Color titleHighlighted);
  std::optional<uikit::Color> disEnabledColor_;
  std::shared_ptr<CicleView> layerView_;
};

}  // namespace qf::ui
