#pragma once

#include <string>
#include <vector>

namespace qf::uikit {

// The numbered buttons of the older alert and action sheet: numbered in the
// order they are added, one of them possibly the cancel button.
class AlertButtonList {
 public:
  // The new button's index.
  int addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    return numberOfButtons() - 1;
  }
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  // "" for an index out of range.
  std::string buttonTitleAtIndex(int index) const { return has(index) ? titles_[static_cast<size_t>(index)] : ""; }
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = has(index) ? index : -1; }

 protected:
  bool has(int index) const { return index >= 0 && index < numberOfButtons(); }
  // `buttons=["A"(cancel),"B"(mark),…]`, marking `marked` with `mark`.
  std::string describeButtons(int marked = -1, const std::string& mark = "") const;

 private:
  std::vector<std::string> titles_;
  int cancelIndex_ = -1;
};

}  // namespace qf::uikit
