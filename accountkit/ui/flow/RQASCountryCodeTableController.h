#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/RQASCountryCodeModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace qf::accountkit::ui {

// Drives a fold-out list of countries and their dialling codes inside a
// host's table: opens and closes it with a height animation, keeps the
// chosen code and name, and tells observers of every choice.
class RQASCountryCodeTableController : public uikit::TableView::DataSource, public uikit::TableView::Delegate {
 public:
  static constexpr const char* kDefaultCode = "0086";
  static constexpr double kRowHeight = 40;
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kOpenConstraintHeight = 278;
  static constexpr double kOpenFrameHeight = 279;

  using Rows = std::vector<std::shared_ptr<RQASCountryCodeModel>>;
  // Told the new code; `currentCountryName` still holds the previous name.
  using CodeObserver = std::function<void(const std::string& code)>;

  // Becomes the table's data source and delegate; a list with rows makes its
  // first row current. Made shared, as the table holds it weakly.
  static std::shared_ptr<RQASCountryCodeTableController> initWithTableView(
      const std::shared_ptr<uikit::TableView>& tableView, const std::optional<Rows>& countryCodeArray);

  std::weak_ptr<uikit::TableView> countryCodeTableView;
  std::weak_ptr<uikit::LayoutConstraint> tableViewHeight;
  std::weak_ptr<uikit::Button> triggerButton;
  Rows countryCodeArray;

  // Unset, it becomes "0086" (without telling anyone).
  std::string currentCountryCode();
  const std::optional<std::string>& currentCountryName() const { return currentCountryName_; }

  uint64_t addCurrentCountryCodeObserver(CodeObserver observer);
  void removeCurrentCountryCodeObserver(uint64_t id);

  void showCountryCodeTable();
  void hideCountryCodeTable();

  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  void didSelectRow(uikit::TableView&, uikit::IndexPath indexPath) override;

 private:
  void setCurrentCountryCode(const std::string& code);
  void animateHeight(double constraintHeight, double frameHeight, std::function<void(bool)> completion);

  std::optional<std::string> currentCountryCode_;
  std::optional<std::string> currentCountryName_;
  std::map<uint64_t, CodeObserver> observers_;
  uint64_t nextObserver_ = 1;
};

}  // namespace qf::accountkit::ui
