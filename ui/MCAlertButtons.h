#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"

namespace qf::ui {

// A variable list of button titles ends at its first empty entry.
inline std::vector<std::string> untilFirstEmpty(const std::vector<std::string>& titles) {
  return {titles.begin(), std::find(titles.begin(), titles.end(), std::string())};
}

// The handler of an alert controller's action: the holder's answer path
// with the action's index, while the holder lives.
template <class Holder>
std::function<void(uikit::AlertAction&)> answerWith(const std::weak_ptr<Holder>& holder, int index) {
  return [holder, index](uikit::AlertAction&) {
    if (auto h = holder.lock()) h->clickedIndex(index);
  };
}

}  // namespace qf::ui
