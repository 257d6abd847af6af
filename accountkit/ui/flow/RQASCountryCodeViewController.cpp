/*
 * Shows countries grouped by continent and hands the tapped one to the caller's block. A single
 * lookup turns an index path into a model and checks the bounds; cells and taps both go through
 * it. On loading, the table is wired up and drawn with whatever list was given, then what is
 * missing is requested: the country info first when the manager has none, then the continents,
 * whose arrival replaces the list and reloads the table.
 */
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/flow/RQASCountryCodeTableViewCell.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/LayoutResources.h"

namespace qf::accountkit::ui {

void RQASCountryCodeViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    // The accessor countryCodeTable() looks the table up by this same name, so both must change
    // together.
    b.add("countryCodeTable", std::make_shared<uikit::TableView>(b.root()->bounds()));
    return b.finish();
  });
}

std::shared_ptr<RQASCountryCodeViewController> RQASCountryCodeViewController::initFromNibWithCountryCodes(
    std::optional<Continents> codes, ChosenBlock block) {
  auto chooser = buildFromNib<RQASCountryCodeViewController>();
  if (!chooser) return nullptr;
  chooser->continents_ = std::move(codes);
  chooser->chosenBlock_ = std::move(block);
  chooser->selectedModel_ = RQASUserManager::defaultUserManager().currentCountryCodeModel();
  // With no country in use yet, China with code "0086" takes its place. A row is marked only when
  // its code and its name both equal these.
  if (!chooser->selectedModel_) {
    chooser->selectedModel_ = std::make_shared<RQASCountryCodeModel>();
    chooser->selectedModel_->code = "0086";
    chooser->selectedModel_->countryName = RQAS_kitText("中国");
  }
  return chooser;
}

std::shared_ptr<uikit::TableView> RQASCountryCodeViewController::countryCodeTable() const {
  return layoutLoad().outlet<uikit::TableView>("countryCodeTable");
}

void RQASCountryCodeViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  auto table = countryCodeTable();
  setTitle(RQAS_kitText("国家/地区"));
  if (!table) return;
  table->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  auto self = std::static_pointer_cast<RQASCountryCodeViewController>(sharedController());
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  table->registerCell(RQASCountryCodeTableViewCell::kReuseIdentifier,
                      [] { return RQASCountryCodeTableViewCell::make(); });
  // Draws the caller's list at once, since the update below may return without any request and so
  // without a reload.
  table->reloadData();
  updateCountryCodesIfNeed();
}

void RQASCountryCodeViewController::requestContinents() {
  auto self = std::static_pointer_cast<RQASCountryCodeViewController>(sharedController());
  // The answer's own list is ignored and the manager's stored one is read back. The block holds
  // the screen strongly, so it lives until the block is released. There is no failure handler: the
  // table then keeps what it shows.
  RQASUserManager::defaultUserManager().requestContinentCountryCodeSuccess(
      [self](const std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>&) {
        self->continents_ = RQASUserManager::defaultUserManager().continentCountryCodes();
        if (auto table = self->countryCodeTable()) table->reloadData();
      },
      nullptr);
}

void RQASCountryCodeViewController::updateCountryCodesIfNeed() {
  auto& manager = RQASUserManager::defaultUserManager();
  // With country info present, a list passed in by the caller is enough. Without it, the
  // continents are requested after the info even when a list was passed in.
  if (manager.currentCountryInfoModel()) {
    if (continents_) return;
    requestContinents();
    return;
  }
  auto self = std::static_pointer_cast<RQASCountryCodeViewController>(sharedController());
  manager.requestCountryInfoWithPlatform(
      manager.platform(), manager.region(), [self](const nlohmann::json&) { self->requestContinents(); },
      [self](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        // A failed info request does not end the chain: the message is shown and the continents
        // are still requested.
        RQASToastView::showWithMessage(message);
        self->requestContinents();
      });
}

// Null stands for a path outside the list or an empty entry, and callers must check for it.
std::shared_ptr<RQASCountryCodeModel> RQASCountryCodeViewController::country(uikit::IndexPath ip) const {
  if (!continents_ || ip.section < 0 || static_cast<size_t>(ip.section) >= continents_->size()) return nullptr;
  const auto& continent = (*continents_)[ip.section];
  if (!continent || ip.row < 0 || static_cast<size_t>(ip.row) >= continent->countries.size()) return nullptr;
  return continent->countries[ip.row];
}

int RQASCountryCodeViewController::numberOfSections(uikit::TableView&) {
  return continents_ ? static_cast<int>(continents_->size()) : 0;
}

int RQASCountryCodeViewController::numberOfRows(uikit::TableView&, int section) {
  if (!continents_ || section < 0 || static_cast<size_t>(section) >= continents_->size()) return 0;
  const auto& continent = (*continents_)[section];
  // A null continent has no rows but keeps its section, so the continents after it keep their
  // indexes.
  return continent ? static_cast<int>(continent->countries.size()) : 0;
}

std::shared_ptr<uikit::TableViewCell> RQASCountryCodeViewController::cellForRow(uikit::TableView& table,
                                                                               uikit::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<RQASCountryCodeTableViewCell>(
      table.dequeueReusableCell(RQASCountryCodeTableViewCell::kReuseIdentifier));
  if (!cell) cell = RQASCountryCodeTableViewCell::make();
  auto model = country(ip);
  if (!model) return cell;
  cell->refreshData(*model);
  // Passing true hides the upper line, so it shows on row 0 of a section and nowhere else.
  cell->setFirstCell(ip.row != 0);
  cell->countryNameLabel->textColor = RQAS_colorWithRGBHex(0x333333);
  cell->codeLabel->textColor = RQAS_colorWithRGBHex(0x333333);
  // Both must match: places that share a dialling code, as the United States and Canada share 1,
  // would otherwise be marked together.
  bool inUse = selectedModel_ && selectedModel_->code == model->code && selectedModel_->countryName == model->countryName;
  // The clear colour is set explicitly because a reused cell may still carry the mark of an
  // earlier row.
  cell->backGroundView->backgroundColor = inUse ? RQAS_colorWithRGBHex(0xF3F3F3) : uikit::Color{0, 0, 0, 0};
  return cell;
}

std::shared_ptr<uikit::View> RQASCountryCodeViewController::viewForHeader(uikit::TableView& table, int section) {
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, table.bounds().size.width, kHeaderHeight});
  header->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  auto label = std::make_shared<uikit::Label>();
  label->font = uikit::Font::system(15);
  label->textColor = RQAS_colorWithRGBHex(0x333333);
  if (continents_ && section >= 0 && static_cast<size_t>(section) < continents_->size() && (*continents_)[section])
    label->setText((*continents_)[section]->continetName);
  // Sized first, as the frame below takes over this size and just moves the label to its place.
  label->sizeToFit();
  label->setFrame({{15, 20}, label->frame().size});
  header->addSubview(label);
  return header;
}

void RQASCountryCodeViewController::didSelectRow(uikit::TableView&, uikit::IndexPath ip) {
  auto model = country(ip);
  if (!model) return;
  selectedModel_ = model;
  // The block may be empty, and calling an empty std::function would throw.
  if (chosenBlock_) chosenBlock_(model);
  dismissSelf();
}

}  // namespace qf::accountkit::ui
