/*
 * Feeds a table with country rows and turns a tap on one of them into a new current code, then
 * folds the table away. Null rows are dropped at creation and the later methods dereference the
 * entries unchecked, so whoever replaces the list must keep it free of nulls. Opening and closing
 * share one height animation, which drives a layout constraint when one is set and the table's
 * frame otherwise. Table, constraint and trigger button are held weakly, so they are locked at
 * each use and skipped when gone.
 */
#include "accountkit/ui/flow/RQASCountryCodeTableController.h"

#include "accountkit/ui/flow/RQASCountryCodeTableViewCell.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {

std::shared_ptr<RQASCountryCodeTableController> RQASCountryCodeTableController::initWithTableView(
    const std::shared_ptr<uikit::TableView>& tableView, const std::optional<Rows>& countryCodeArray) {
  auto controller = std::make_shared<RQASCountryCodeTableController>();
  controller->countryCodeTableView = tableView;
  if (countryCodeArray) {
    // Rows the service could not fill are no countries to choose.
    for (const auto& row : *countryCodeArray)
      if (row) controller->countryCodeArray.push_back(row);
  }
  if (tableView) {
    tableView->setDataSource(controller);
    tableView->setDelegate(controller);
    // The chooser's row, pooled under its own identifier.
    tableView->registerCell(RQASCountryCodeTableViewCell::kReuseIdentifier,
                            [] { return RQASCountryCodeTableViewCell::make(); });
  }
  // Set directly and not through the setter, as no observer can be registered yet. Without rows
  // both stay unset, and the code falls back to the default when it is first read.
  if (!controller->countryCodeArray.empty()) {
    controller->currentCountryCode_ = controller->countryCodeArray.front()->code;
    controller->currentCountryName_ = controller->countryCodeArray.front()->countryName;
  }
  return controller;
}

std::string RQASCountryCodeTableController::currentCountryCode() {
  if (!currentCountryCode_) currentCountryCode_ = kDefaultCode;
  return *currentCountryCode_;
}

void RQASCountryCodeTableController::setCurrentCountryCode(const std::string& code) {
  currentCountryCode_ = code;
  // Copied: an observer may remove itself or another one while told.
  auto observers = observers_;
  // The lookup in the live map skips an observer that an earlier one removed during this round.
  // One added during the round is not in the copy and first hears of the next change.
  for (const auto& [id, observer] : observers)
    if (observers_.count(id) && observer) observer(code);
}

uint64_t RQASCountryCodeTableController::addCurrentCountryCodeObserver(CodeObserver observer) {
  // Ids only count up, so a stale id cannot remove an observer added later.
  uint64_t id = nextObserver_++;
  observers_[id] = std::move(observer);
  return id;
}

void RQASCountryCodeTableController::removeCurrentCountryCodeObserver(uint64_t id) { observers_.erase(id); }

void RQASCountryCodeTableController::animateHeight(double constraintHeight, double frameHeight,
                                                   std::function<void(bool)> completion) {
  std::weak_ptr<uikit::TableView> weakTable = countryCodeTableView;
  std::weak_ptr<uikit::LayoutConstraint> weakHeight = tableViewHeight;
  uikit::ViewAnimation::animate(
      kAnimationDuration,
      [weakTable, weakHeight, constraintHeight, frameHeight] {
        auto table = weakTable.lock();
        // With a constraint the layout decides the height, so its constant is changed and the
        // frame is left alone.
        if (auto height = weakHeight.lock()) {
          height->setConstant(constraintHeight);
        } else if (table) {
          uikit::Rect f = table->frame();
          table->setFrame({f.x(), f.y(), f.width(), frameHeight});
        }
        // Laying out inside the animation block makes the constraint change move gradually;
        // otherwise it would jump at the next layout pass.
        if (table) table->layoutIfNeeded();
      },
      std::move(completion));
}

void RQASCountryCodeTableController::showCountryCodeTable() {
  auto table = countryCodeTableView.lock();
  // Unhidden before the animation so that the growth can be seen. Closing works the other way
  // round and hides the table in the completion, after the shrink.
  if (table) table->hidden = false;
  animateHeight(kOpenConstraintHeight, kOpenFrameHeight, nullptr);
  if (table) {
    std::string name = currentCountryName_.value_or("");
    // Rows are matched by name and not by code, so two places that share a code are told apart.
    // With no name chosen, no row is marked.
    for (size_t i = 0; i < countryCodeArray.size(); ++i) {
      if (currentCountryName_ && countryCodeArray[i]->countryName == name)
        table->selectRow({0, static_cast<int>(i)}, true);
    }
  }
  if (auto button = triggerButton.lock()) button->setSelected(true);
}

void RQASCountryCodeTableController::hideCountryCodeTable() {
  std::weak_ptr<uikit::TableView> weakTable = countryCodeTableView;
  animateHeight(0, 0, [weakTable](bool) {
    if (auto table = weakTable.lock()) table->hidden = true;
  });
  if (auto button = triggerButton.lock()) button->setSelected(false);
}

int RQASCountryCodeTableController::numberOfRows(uikit::TableView&, int) {
  return static_cast<int>(countryCodeArray.size());
}

std::shared_ptr<uikit::TableViewCell> RQASCountryCodeTableController::cellForRow(uikit::TableView& table,
                                                                                 uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<RQASCountryCodeTableViewCell>(
      table.dequeueReusableCell(RQASCountryCodeTableViewCell::kReuseIdentifier));
  if (!cell) cell = RQASCountryCodeTableViewCell::make();
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < countryCodeArray.size())
    cell->refreshData(*countryCodeArray[static_cast<size_t>(indexPath.row)]);
  return cell;
}

void RQASCountryCodeTableController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= countryCodeArray.size()) return;
  // The row stays alive while the observers run.
  auto row = countryCodeArray[static_cast<size_t>(indexPath.row)];
  setCurrentCountryCode(row->code);
  currentCountryName_ = row->countryName;
  // When the table still reports another row, say row 0 on a tap on row 2, that one is cleared
  // first; a second tap on the same row skips this.
  if (auto previous = table.indexPathForSelectedRow(); previous && *previous != indexPath)
    table.deselectRow(*previous, true);
  table.selectRow(indexPath, true);
  hideCountryCodeTable();
}

}  // namespace qf::accountkit::ui
