/*
 * Builds the views shared by the current-deposit pages and opens their web pages. The builders
 * keep no state: they return or attach views and report taps through the caller's closures, so
 * switching tabs or opening an agreement is up to the caller. Only the ladder handles its own
 * switching, between bar chart and line chart. Both page openers end in push, which needs a
 * controller inside a navigation stack.
 */
#include "features/wealth/CurrentProductSections.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::wealth::current_sections {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

const Color kSectionBlue = Color::rgb(37, 145, 255);
const Color kSectionGrey = Color::rgb(102, 102, 102);
const Color kHairline = Color::rgb(226, 226, 226);

// Does nothing without a source, a page or a navigation controller, so callers may pass on a null
// page.
void push(const std::shared_ptr<uikit::ViewController>& from, const std::shared_ptr<uikit::ViewController>& page) {
  if (!from || !page) return;
  if (auto nav = from->navigationController()) nav->push(page, true);
}

}  // namespace

// On a width of 375 the buttons are 125 wide at 0, 125 and 250. A tap only reports its tag: the
// colours change through selectTab, and moving the underline is left to the holder of the TabBar.
TabBar makeTabBar(double y, std::function<void(int64_t tag)> tapped) {
  const double w = uikit::Screen::width();
  TabBar tabs;
  tabs.bar = std::make_shared<uikit::View>(Rect{0, y, w, 44});
  tabs.bar->backgroundColor = Color::white();
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<uikit::Button>(Rect{w / 3 * i, 0, w / 3, 43});
    button->tag = kFirstTabTag + i;
    button->setTitle(kTabTitles[i]);
    button->titleLabel()->font = Font::system(16);
    button->setTitleColor(i == 0 ? kSectionBlue : kSectionGrey);
    auto handler = tapped;
    button->addAction([handler](uikit::Control& c) { if (handler) handler(c.tag); }, uikit::TouchUpInside);
    tabs.bar->addSubview(button);
    tabs.buttons[i] = button;
  }
  tabs.underline = std::make_shared<uikit::Layer>();
  // The underline covers 42.5 to 44, the bar's bottom edge; the hairline shares its last 0.5.
  tabs.underline->frame = Rect{0, 42.5, w / 3, 1.5};
  tabs.underline->backgroundColor = kSectionBlue;
  tabs.bar->layer()->addSublayer(tabs.underline);
  auto hairline = std::make_shared<uikit::Layer>();
  hairline->frame = Rect{0, 43.5, w, 0.5};
  hairline->backgroundColor = kHairline;
  tabs.bar->layer()->addSublayer(hairline);
  return tabs;
}

// Empty button slots are skipped, so a default TabBar is accepted. A tag that matches no button
// turns them all grey.
void selectTab(const TabBar& tabs, int64_t tag) {
  for (const auto& b : tabs.buttons)
    if (b) b->setTitleColor(b->tag == tag ? kSectionBlue : kSectionGrey);
}

std::string exposureForTab(int64_t tag) {
  // Tag 12 gives index 2, the last name; tag 13 gives 3 and so the empty string.
  int64_t i = tag - kFirstTabTag;
  return i >= 0 && i < 3 ? kTabExposures[i] : "";
}

// Works without a product too: the bar chart then gets no data and no bounds. The caller has to
// add the returned scroll view to its page.
Ladder makeLadder(Rect frame, double segmentInset, const std::shared_ptr<ZQRProjecCurrentModel>& product,
                  bool bounded, std::function<void()> explain) {
  const double w = frame.size.width;
  Ladder ladder;
  ladder.scroll = std::make_shared<uikit::ScrollView>(frame);
  ladder.scroll->showsVerticalScrollIndicator = false;
  ladder.scroll->showsHorizontalScrollIndicator = false;
  auto band = std::make_shared<uikit::View>(Rect{0, 0, w, 60});
  band->backgroundColor = Color::white();
  // The white band goes in first and the segments last, because the band (0 to 60) lies behind the
  // segments (15 to 45) and overlaps the tops of both charts.
  ladder.scroll->addSubview(band);
  ladder.segments = std::make_shared<uikit::SegmentedControl>(std::vector<std::string>{"昨日年化收益率", "基准收益率走势"},
                                                              Rect{segmentInset, 15, w - 2 * segmentInset, 30});
  ladder.segments->tintColor = kSectionGrey;
  ladder.segments->setSelectedSegmentIndex(0);
  ladder.histogram = ui::ZQRHistogramView::initWithFrame(Rect{0, 55, w, 277});
  ladder.histogram->backgroundColor = Color::white();
  if (bounded && product) {
    // The scale first: the bars are drawn when the data arrives.
    ladder.histogram->setMaxValue(product->maxAnnualRate);
    ladder.histogram->setMinValue(product->minAnnualRate);
  }
  ladder.histogram->setArrData(product ? product->annualRates : std::nullopt);
  if (auto btn = ladder.histogram->btn())
    btn->addAction([explain](uikit::Control&) { if (explain) explain(); }, uikit::TouchUpInside);
  ladder.brokenLine = ui::ZQRBrokenLine::initWithFrame(Rect{0, 45, w, 277});
  ladder.brokenLine->backgroundColor = Color::white();
  // Matches the initially selected segment 0, which stands for the bar chart.
  ladder.brokenLine->hidden = true;
  ladder.brokenLine->setModel(product);
  ladder.scroll->addSubview(ladder.histogram);
  ladder.scroll->addSubview(ladder.brokenLine);
  ladder.scroll->addSubview(ladder.segments);
  // Weak pointers keep the segment action from prolonging the life of the charts; once either is
  // gone, a change does nothing.
  std::weak_ptr<ui::ZQRHistogramView> histogram = ladder.histogram;
  std::weak_ptr<ui::ZQRBrokenLine> line = ladder.brokenLine;
  ladder.segments->addAction(
      [histogram, line](uikit::Control& c) {
        auto h = histogram.lock();
        auto l = line.lock();
        if (!h || !l) return;
        int index = static_cast<uikit::SegmentedControl&>(c).selectedSegmentIndex();
        // Any other index, such as no selection, leaves the charts as they are. For 0 and 1
        // exactly one of them is visible.
        if (index != 0 && index != 1) return;
        h->hidden = index != 0;
        l->hidden = index != 1;
      },
      uikit::ValueChanged);
  return ladder;
}

// Stacks the rows from the top of the view: three agreements lie at 0, 60 and 120 and return 180.
// Each call adds new rows without removing earlier ones, so a rebuild has to start from a cleared
// view.
double addAgreementRows(uikit::View& view, const std::optional<std::vector<buy::ZQRProjectContracts>>& contracts,
                        std::function<void(size_t index)> open) {
  // One agreement is shown by the purchase page itself; the list starts at two.
  if (!contracts || contracts->size() < 2) return 0;
  const double w = uikit::Screen::width();
  for (size_t i = 0; i < contracts->size(); ++i) {
    auto row = std::make_shared<uikit::View>(Rect{0, 60.0 * i, w, 60});
    row->backgroundColor = Color::white();
    row->tag = kFirstAgreementTag + static_cast<int64_t>(i);
    auto name = std::make_shared<uikit::Label>(Rect{16, 18, w - 56, 24});
    name->font = Font::system(16);
    name->textColor = Color::rgb(51, 51, 51);
    name->setText((*contracts)[i].contractName);
    auto arrow = std::make_shared<uikit::ImageView>(Rect{w - 40, 10, 40, 40}, uikit::Image::named("disclosure-indicator"));
    arrow->contentMode = uikit::ContentMode::Center;
    auto line = std::make_shared<uikit::View>(Rect{0, 59.5, w, 0.5});
    line->backgroundColor = kHairline;
    row->addSubview(name);
    row->addSubview(arrow);
    row->addSubview(line);
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    // The index is captured by value, so each row keeps its own; the caller must look it up in the
    // same list and order.
    tap->addAction([open, i](uikit::GestureRecognizer&) { if (open) open(i); });
    row->addGestureRecognizer(tap);
    view.addSubview(row);
  }
  return 60.0 * static_cast<double>(contracts->size());
}

// Without a page nothing is recorded or pushed. The widget name is set before the push, so the
// page already carries it when it appears.
void openContract(const std::shared_ptr<uikit::ViewController>& from, const buy::ZQRProjectContracts& contract) {
  auto page = web::ZQRWebViewUtils().createWebViewWithUrl(contract.contractUrl, contract.contractName);
  if (!page) return;
  shell::setZqr_widget_name(page, kContractWidget);
  // Only a page that is not backed by UIWebView gets the scaling set here.
  if (auto webPage = std::dynamic_pointer_cast<web::ZQRWebViewController>(page); webPage && !webPage->isUIWebView())
    webPage->setScalesPageToFit(true);
  shell::ZQRStatistic::zqr_clickName("IdCurrentFinancialDetails_TheAgreementClick", std::string(kContractWidget));
  push(from, page);
}

void openDeduction(const std::shared_ptr<uikit::ViewController>& from, const std::string& url) {
  push(from, web::ZQRWebViewUtils().createWebViewWithUrl(url, "推演说明"));
}

}  // namespace qf::wealth::current_sections
