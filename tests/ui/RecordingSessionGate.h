#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "network/SessionGate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace qf::ui::test {

// Stands in for the access gate: keeps what registers (weakly, once each)
// and runs the logout sweep on demand.
class RecordingSessionGate : public network::SessionGate {
 public:
  std::vector<std::weak_ptr<uikit::ViewController>> pages;
  std::vector<std::weak_ptr<uikit::View>> boxes;
  int pageCalls = 0;
  int boxCalls = 0;
  // How the sweep closes a box (the boxes' own hide operation).
  std::function<void(const std::shared_ptr<uikit::View>&)> closeBox;

  void addHashVc(const std::shared_ptr<uikit::ViewController>& page) override {
    ++pageCalls;
    if (page && !holds(pages, page)) pages.push_back(page);
  }
  void addHashVc(const std::shared_ptr<uikit::View>& box) override {
    ++boxCalls;
    if (box && !holds(boxes, box)) boxes.push_back(box);
  }

  // Pages are dismissed without animation; boxes are closed.
  void sweep() {
    for (auto& p : pages) {
      if (auto page = p.lock()) page->dismiss(false);
    }
    for (auto& b : boxes) {
      if (auto box = b.lock(); box && closeBox) closeBox(box);
    }
    pages.clear();
    boxes.clear();
  }

 private:
  template <class T>
  static bool holds(const std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& item) {
    return std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.lock() == item; });
  }
};

}  // namespace qf::ui::test
