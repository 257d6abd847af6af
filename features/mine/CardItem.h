#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::mine {

// One cell of the Mine tab's entry grid: icon, title and, once given, a
// caption; a tap hands the cell's action number to the page.
class CardItem : public uikit::View {
 public:
  static constexpr int64_t kCaptionTag = 8;

  static std::shared_ptr<CardItem> initWithFrame(uikit::Rect frame);
  explicit CardItem(uikit::Rect frame) : View(frame) {}
  std::string className() const override { return "CardItem"; }

  void configTitle(const std::string& title, const std::string& iconName);
  void configInfo(const std::string& text);
  void tapAction();

  std::shared_ptr<uikit::ImageView> img;
  std::shared_ptr<uikit::Label> titleLab;
  std::function<void(int64_t index)> tapBlock;
  int64_t index = 0;

 private:
  void build();
};

}  // namespace qf::mine
