/*
 * Lays out title-and-figure pages side by side and later changes the figures in place.
 * initWithFrame makes only the scroll view, addContentsView adds the pages, and refreshContent
 * finds them again by tags built from their index. The page control comes from outside; until it
 * is set, pageChanged does nothing.
 */
#include "ui/IncomeShowView.h"

#include "platform/ui/Label.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UIFontWeight.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {

std::shared_ptr<IncomeShowView> IncomeShowView::initWithFrame(uikit::Rect frame, const std::vector<IncomePage>&) {
  auto view = std::make_shared<IncomeShowView>(frame);
  // The strip leaves 20 points free at the bottom of the frame.
  auto scroll = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, frame.width(), frame.height() - 20});
  scroll->pagingEnabled = true;
  scroll->bounces = false;
  scroll->showsHorizontalScrollIndicator = false;
  scroll->showsVerticalScrollIndicator = false;
  scroll->scrollEnabled = true;
  // This pointer shares ownership with the view, so the view must already be held by a shared_ptr.
  scroll->setScrollDelegate(std::shared_ptr<uikit::ScrollView::Delegate>(view, view.get()));
  view->scrollView = scroll;
  view->addSubview(scroll);
  return view;
}

size_t IncomeShowView::addContentsView(const std::shared_ptr<uikit::View>& container, const std::vector<IncomePage>& contents) {
  double x = 0;
  int64_t k = 0;
  for (const auto& page : contents) {
    uikit::Rect c = container->bounds();
    auto pageView = std::make_shared<uikit::View>(uikit::Rect{x, 0, c.width(), c.height()});
    // Tags count up from the two bases: the third page gets 1000003 and its figure 1001003. The
    // bases are 1000 apart, so the ranges stay separate for up to 1000 pages.
    pageView->tag = kPageTag + k;
    pageView->backgroundColor = uikit::Color::clear();
    container->addSubview(pageView);
    double width = pageView->frame().width();

    double titleSize = page.titleSize.value_or(12);
    auto title = std::make_shared<uikit::Label>(uikit::Rect{
        0, 0, width, uikit::stringHeightWithFont(page.title, uikit::Font::system(titleSize), width)});
    uikit::setProperties(*title, page.title, titleSize, page.titleColor.value_or(uikit::Color::white()),
                           uikit::TextAlignment::Center);
    pageView->addSubview(title);

    double valueSize = page.valueSize.value_or(60);
    auto value = std::make_shared<uikit::Label>(uikit::Rect{
        0, title->frame().maxY(), width, uikit::stringHeightWithFont(page.value, uikit::Font::system(valueSize), width)});
    value->tag = kValueTag + k;
    uikit::setProperties(*value, page.value, valueSize, page.valueColor.value_or(uikit::Color::white()),
                           uikit::TextAlignment::Center);
    // Set after setProperties, which also takes the font size, so that the thin font is the one
    // that stays.
    value->font = uikit::thinSystemFontOfSize(valueSize);
    pageView->addSubview(value);

    // The step is this view's width, which is also the width of the scroll view from
    // initWithFrame: at 320 the pages start at 0, 320 and 640.
    x += frame().width();
    ++k;
  }
  return static_cast<size_t>(k);
}

void IncomeShowView::refreshContent(const std::vector<IncomePage>& contents) {
  if (!scrollView) return;
  for (size_t i = 0; i < contents.size(); ++i) {
    // The search starts at scrollView, so the pages must have been built in it or in a view below
    // it. Entries without a page are skipped, and pages without an entry keep their figure.
    auto pageView = scrollView->viewWithTag(kPageTag + static_cast<int64_t>(i));
    if (!pageView) continue;
    if (auto value = std::dynamic_pointer_cast<uikit::Label>(pageView->viewWithTag(kValueTag + static_cast<int64_t>(i)))) {
      value->setText(contents[i].value);
    }
  }
}

void IncomeShowView::pageChanged() {
  if (!scrollView || !pageControl) return;
  // Page index 2 at a width of 320 scrolls to x = 640.
  scrollView->setContentOffset({pageControl->currentPage * scrollView->frame().width(), 0}, true);
}

}  // namespace qf::ui
