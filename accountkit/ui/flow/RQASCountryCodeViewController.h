/*
 * Declares a chooser screen that is the data source and delegate of its own table. The factory
 * takes the optional list and the block; loading the view then asks for what is missing. The table
 * callbacks read the same optional list that a finished request replaces, so a reload must follow
 * each replacement.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/RQASContinentCountryCodeModel.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/ui/TableView.h"

namespace qf::accountkit::ui {

// The list of countries and areas by continent, with the one in use marked.
// A choice goes back through the block before the chooser closes; the close
// button leaves without one.
class RQASCountryCodeViewController : public RQASBaseViewController,
                                      public uikit::TableView::DataSource,
                                      public uikit::TableView::Delegate {
 public:
  using Continents = std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>;
  using ChosenBlock = std::function<void(const std::shared_ptr<RQASCountryCodeModel>&)>;
  static constexpr const char* kLayoutName = "RQASCountryCodeViewController";
  static constexpr double kRowHeight = 40;
  static constexpr double kHeaderHeight = 44;

  // Returns null when the layout cannot be built. An absent list, unlike an empty one, makes the
  // screen fetch the continents even if the country info is already there.
  static std::shared_ptr<RQASCountryCodeViewController> initFromNibWithCountryCodes(std::optional<Continents> codes,
                                                                                    ChosenBlock block);
  static void registerLayout();
  std::string className() const override { return "RQASCountryCodeViewController"; }

  const std::optional<Continents>& continentCountryCodeArray() const { return continents_; }
  const std::shared_ptr<RQASCountryCodeModel>& selectedModel() const { return selectedModel_; }
  std::shared_ptr<uikit::TableView> countryCodeTable() const;

  void updateCountryCodesIfNeed();

  void viewDidLoad() override;
  int numberOfSections(uikit::TableView&) override;
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath ip) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  double heightForHeader(uikit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView& table, int section) override;
  void didSelectRow(uikit::TableView&, uikit::IndexPath ip) override;

 private:
  // Null when the path points at no country.
  std::shared_ptr<RQASCountryCodeModel> country(uikit::IndexPath ip) const;
  void requestContinents();

  // Unset means no list yet and counts as zero sections.
  std::optional<Continents> continents_;
  ChosenBlock chosenBlock_;
  // Filled by the factory from the manager's current country or the China default, and replaced on
  // a tap before the block runs.
  std::shared_ptr<RQASCountryCodeModel> selectedModel_;
};

}  // namespace qf::accountkit::ui
