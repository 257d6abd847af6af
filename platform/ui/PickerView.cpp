#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/DumpText.h"
#include "platform/ui/Label.h"

namespace qf::uikit {

int PickerView::numberOfRows(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return rows_[static_cast<size_t>(component)];
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  int n = ds ? std::max(0, ds->numberOfComponents(*this)) : 0;
  rows_.assign(static_cast<size_t>(n), 0);
  selected_.resize(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    rows_[static_cast<size_t>(c)] = std::max(0, ds->numberOfRows(*this, c));
    auto& sel = selected_[static_cast<size_t>(c)];
    sel = rows_[static_cast<size_t>(c)] == 0 ? -1 : std::clamp(sel, 0, rows_[static_cast<size_t>(c)] - 1);
  }
}

void PickerView::selectRow(int row, int component, bool) {
  assertMainThread("PickerView::selectRow");
  if (component < 0 || component >= numberOfComponents()) return;
  int rows = rows_[static_cast<size_t>(component)];
  selected_[static_cast<size_t>(component)] = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
}

int PickerView::selectedRow(int component) const {
  if (component < 0 || component >= numberOfComponents()) return -1;
  return selected_[static_cast<size_t>(component)];
}

std::string PickerView::titleFor(int row, int component) {
  auto d = delegate_.lock();
  return d ? d->titleForRow(*this, row, component) : std::string{};
}

double PickerView::rowHeight(int component) {
  auto d = delegate_.lock();
  return d ? d->rowHeight(*this, component) : kDefaultRowHeight;
}

double PickerView::Delegate::widthForComponent(PickerView& picker, int) {
  return picker.bounds().width() / std::max(1, picker.numberOfComponents());
}

double PickerView::widthForComponent(int component) {
  auto d = delegate_.lock();
  if (d) return d->widthForComponent(*this, component);
  return bounds().width() / std::max(1, numberOfComponents());
}

std::string PickerView::shownTitleFor(int row, int component) {
  if (auto label = std::dynamic_pointer_cast<Label>(viewFor(row, component))) return label->text();
  return titleFor(row, component);
}

std::shared_ptr<View> PickerView::viewFor(int row, int component) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= numberOfRows(component)) return nullptr;
  auto d = delegate_.lock();
  return d ? d->viewForRow(*this, row, component) : nullptr;
}

bool PickerView::userSelectRow(int row, int component) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= numberOfRows(component)) return false;
  auto keep = sharedView();
  selectRow(row, component);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
  return true;
}

std::string PickerView::describeContent() const {
  auto self = const_cast<PickerView*>(this);
  std::string s = "selected=[";
  for (int c = 0; c < numberOfComponents(); ++c) {
    int r = selectedRow(c);
    s += c ? "," : "";
    s += dumpQuote(r < 0 ? "" : self->shownTitleFor(r, c));
  }
  return s + "]";
}

std::vector<std::string> PickerView::visibleTexts() const {
  auto self = const_cast<PickerView*>(this);
  std::vector<std::string> out;
  for (int c = 0; c < numberOfComponents(); ++c) {
    if (int r = selectedRow(c); r >= 0) out.push_back(self->shownTitleFor(r, c));
  }
  return out;
}

}  // namespace qf::uikit
