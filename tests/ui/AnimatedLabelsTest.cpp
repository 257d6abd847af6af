/*
 * Checks what the labels and the income strip show as time passes, by reading text, alpha and
 * frames from outside. A label is started by a setter or a call, and then advance() moves the time
 * on while runUntilIdle() lets due work run. Typing and counting are compared as whole sequences,
 * gathered by hand or through watch(), so a missing, extra or misplaced text fails. Fades are read
 * shortly before and after the moment of change. The strip is checked through view tags, which tie
 * a page's index to its views.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/ui/Utf16.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/AnimationLabel.h"
#include "ui/IncomeShowView.h"
#include "ui/LoadLabel.h"

namespace qf::ui::test {
namespace {

using uikit::Rect;

class AnimatedLabelsTest : public UiComponentsFixture {
 public:
  // The visible text at each millisecond step until `ms`, keeping changes only.
  template <class L>
  std::vector<std::string> watch(const std::shared_ptr<L>& label, int ms, int stepMs = 1) {
    // The text before any due work runs is the first entry, so an empty label puts "" at the head
    // of the result even when its first step is due at once.
    std::vector<std::string> seen{label->text()};
    // The end is included and time moves after the reading, so the clock ends one step past `ms`:
    // watch(label, 30) takes 31 readings and leaves the time 31 ms later.
    for (int t = 0; t <= ms; t += stepMs) {
      runUntilIdle();
      if (label->text() != seen.back()) seen.push_back(label->text());
      advance(stepMs / 1000.0);
    }
    return seen;
  }
};

TEST_F(AnimatedLabelsTest, TypingShowsOneMoreCharacterEveryTwentyMilliseconds) {
  auto label = std::make_shared<AnimationLabel>(Rect{0, 0, 200, 20});
  page->view()->addSubview(label);
  label->configText("旧");
  label->setText("abc");
  // The flag reads true while typing is under way and false once it has ended, so it doubles as a
  // busy mark.
  EXPECT_TRUE(label->noAnimation());
  mark();
  std::vector<std::pair<std::string, std::string>> steps;
  for (int i = 0; i <= 4; ++i) {
    runUntilIdle();
    steps.emplace_back(at(), label->text());
    advance(0.02);
  }
  // The old text gives way to "" at 0.00, before the first character is due at 0.02. The fifth
  // reading shows that nothing is added after the last character.
  EXPECT_EQ(steps, (std::vector<std::pair<std::string, std::string>>{
                       {"0.00", ""}, {"0.02", "a"}, {"0.04", "ab"}, {"0.06", "abc"}, {"0.08", "abc"}}));
  EXPECT_FALSE(label->noAnimation());
  EXPECT_EQ(label->str(), "abc");
}

TEST_F(AnimatedLabelsTest, ATextSetWhileTypingIsKeptAndShownWhole) {
  auto label = std::make_shared<AnimationLabel>(Rect{0, 0, 200, 20});
  label->setText("abcdef");
  runUntilIdle();
  advance(0.05);  // "ab" shown, typing under way
  // The third character is due at 0.06, so this call lands between two steps. str() must give the
  // new text at once, although the screen still shows part of the old one.
  label->setText("xy");
  EXPECT_EQ(label->str(), "xy");
  auto seen = watch(label, 200);
  EXPECT_EQ(seen.back(), "xy");
  EXPECT_FALSE(label->noAnimation());
  // Six is the length of "abcdef". Appending the new text to the old would reach eight units and
  // fail here.
  for (const auto& s : seen) EXPECT_LE(uikit::utf16::length(s), 6u);
}

TEST_F(AnimatedLabelsTest, TypingNeverSplitsAnEmoji) {
  auto label = std::make_shared<AnimationLabel>(Rect{0, 0, 200, 20});
  const std::string text = "a\U0001F600b";  // 4 UTF-16 units
  label->setText(text);
  auto seen = watch(label, 200);
  // The emoji takes two UTF-16 units, so typing by units would show half a pair between "a" and
  // the whole emoji. watch() drops repeats, so this checks the texts and not the time each one
  // stays.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "a\U0001F600", text}));
}

TEST_F(AnimatedLabelsTest, EmptyTextAndStoredTextChangeNothingVisible) {
  auto label = std::make_shared<AnimationLabel>(Rect{0, 0, 200, 20});
  label->configText("保留");
  // An empty text must neither clear the label nor start typing: the text put there by
  // configText() stays.
  label->setText("");
  runUntilIdle();
  advance(0.1);
  EXPECT_EQ(label->text(), "保留");

  // With the flag set by hand, setText() only stores the text, and the label changes once
  // startAnimation() is called. Two characters need 0.04 s, so 0.1 s is enough to finish.
  label->setNoAnimation(true);
  label->setText("卡号");
  advance(0.1);
  EXPECT_EQ(label->text(), "保留");
  label->startAnimation();
  advance(0.1);
  EXPECT_EQ(label->text(), "卡号");
}

TEST_F(AnimatedLabelsTest, FadingOutClearsTheTextAfterThreeAndAHalfSeconds) {
  for (bool withBlock : {true, false}) {
    SCOPED_TRACE(withBlock);
    auto label = std::make_shared<AnimationLabel>(Rect{0, 0, 200, 20});
    label->configText("请输入正确的卡号");
    int calls = 0;
    label->hidenRespectWithBlock(withBlock ? std::function<void()>([&] { ++calls; }) : nullptr);
    // The readings fall at 1.49, 1.51, 3.49 and 3.51 s, on both sides of the fade's start at 1.5
    // and its end at 3.5. Alpha reads 0 as soon as the fade starts, because it holds the end value
    // of the running animation.
    advance(1.49);
    EXPECT_EQ(label->alpha, 1);
    advance(0.02);
    EXPECT_EQ(label->alpha, 0) << "fading";
    EXPECT_EQ(label->text(), "请输入正确的卡号");
    advance(1.98);
    EXPECT_EQ(label->text(), "请输入正确的卡号");
    advance(0.02);
    EXPECT_EQ(label->text(), "");
    // Alpha returns to 1 together with the clearing, so the label can show its next text without
    // being made visible again.
    EXPECT_EQ(label->alpha, 1);
    EXPECT_EQ(calls, withBlock ? 1 : 0);
  }
}

TEST_F(AnimatedLabelsTest, CountingShowsTheStepsThenTheFinalText) {
  struct Case {
    int64_t count;
    bool decimals;
    std::vector<std::string> shown;
  };
  // A count of 5 shows 0 to 3 and then the cached text as its fifth step. A count of -3 runs
  // downwards from 3, shows 2, and ends with the cached text as its third. With 1 or -1 the cached
  // text is the only step.
  const Case cases[] = {
      {5, false, {"", "0", "1", "2", "3", "1,234.56"}},
      {5, true, {"", "0.00", "1.00", "2.00", "3.00", "1,234.56"}},
      {-3, false, {"", "3", "2", "1,234.56"}},
      {1, false, {"", "1,234.56"}},
      {-1, true, {"", "1,234.56"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto label = std::make_shared<LoadLabel>(Rect{0, 0, 200, 20});
    label->setCacheStr("1,234.56");
    // A value unlike the 56 passed below, to tell whether the call stored its fraction: only the
    // cases with decimals replace the 7.
    label->setFlotNum(7);
    label->actWithCount(c.count, 2, c.decimals, 1234, 56);
    EXPECT_EQ(watch(label, 100), c.shown);
    EXPECT_EQ(label->intNum(), 1234);
    EXPECT_EQ(label->flotNum(), c.decimals ? 56 : 7);
  }
  auto still = std::make_shared<LoadLabel>(Rect{0, 0, 200, 20});
  still->setCacheStr("x");
  // A count of 0 does nothing at all: the cached text is not shown and the 1 passed as the whole
  // part is not stored.
  still->actWithCount(0, 0, false, 1, 1);
  advance(0.1);
  EXPECT_EQ(still->text(), "");
  EXPECT_EQ(still->intNum(), 0);
}

TEST_F(AnimatedLabelsTest, CountingTakesOneStepAtATimeWhateverTheCount) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t count;
    std::vector<std::string> shown;  // the first 30 ms
    std::string at999;               // the 1000th step, at 9.99 s
  };
  // The size of the lowest int64_t is 9223372036854775808, one more than the type can hold, so
  // negating the count as a signed value would overflow. The 1000th step is 999 below the start:
  // 9223372036854775808 - 999 = 9223372036854774809.
  const Case cases[] = {
      {kMax, {"", "0", "1", "2", "3"}, "999"},
      {kMin,
       {"", "9223372036854775808", "9223372036854775807", "9223372036854775806", "9223372036854775805"},
       "9223372036854774809"},
      {kMin + 1,
       {"", "9223372036854775807", "9223372036854775806", "9223372036854775805", "9223372036854775804"},
       "9223372036854774808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto label = std::make_shared<LoadLabel>(Rect{0, 0, 200, 20});
    label->setCacheStr("done");
    label->actWithCount(c.count, 0, false, 1, 1);
    EXPECT_EQ(watch(label, 30), c.shown);
    // watch() above has already used 31 ms. Stopping 1 ms after the step due at 9.99 keeps
    // rounding from deciding whether that step has run.
    advance(9.96);  // to 9.991 s
    EXPECT_EQ(label->text(), c.at999);
    // The number passed in is stored only when the count ends, so it still reads 0 here.
    EXPECT_EQ(label->intNum(), 0) << "far from the end";
  }
}

TEST_F(AnimatedLabelsTest, LoadLabelFadesOnEveryText) {
  auto label = std::make_shared<LoadLabel>(Rect{0, 0, 200, 20});
  label->setText("8.88");
  // The new text does not appear at once: the label first goes to alpha 0 with its old text, then
  // takes the new one on the way back to 1.
  EXPECT_EQ(label->alpha, 0);
  EXPECT_EQ(label->text(), "");
  advance(0.26);
  EXPECT_EQ(label->text(), "8.88");
  EXPECT_EQ(label->alpha, 1);
}

TEST_F(AnimatedLabelsTest, IncomePagesAreBuiltAndRefreshedByValue) {
  auto strip = IncomeShowView::initWithFrame(Rect{0, 0, 375, 200}, {});
  page->view()->addSubview(strip);
  EXPECT_EQ(strip->scrollView->frame(), (Rect{0, 0, 375, 180}));
  EXPECT_TRUE(strip->scrollView->pagingEnabled);
  EXPECT_FALSE(strip->scrollView->bounces);
  // The first page leaves its optional fonts and colours empty, so its value label must fall back
  // to white, thin, 60 points, as checked below.
  std::vector<IncomePage> pages{{"昨日收益", std::nullopt, std::nullopt, "1.23", std::nullopt, std::nullopt},
                                {"累计收益", 14.0, uikit::Color::black(), "45.60", 40.0, uikit::Color::rgb(255, 0, 0)}};
  EXPECT_EQ(strip->addContentsView(strip->scrollView, pages), 2u);
  for (int64_t k = 0; k < 2; ++k) {
    auto pageView = strip->scrollView->viewWithTag(IncomeShowView::kPageTag + k);
    ASSERT_TRUE(pageView);
    EXPECT_EQ(pageView->frame(), (Rect{375.0 * k, 0, 375, 180}));
    auto value = std::dynamic_pointer_cast<uikit::Label>(pageView->viewWithTag(IncomeShowView::kValueTag + k));
    ASSERT_TRUE(value);
    auto title = std::dynamic_pointer_cast<uikit::Label>(pageView->subviews().front());
    EXPECT_EQ(title->frame().y(), 0);
    EXPECT_EQ(value->frame().y(), title->frame().maxY());
    EXPECT_EQ(value->textAlignment, uikit::TextAlignment::Center);
  }
  auto firstValue = std::dynamic_pointer_cast<uikit::Label>(strip->scrollView->viewWithTag(IncomeShowView::kValueTag));
  EXPECT_EQ(firstValue->textColor, uikit::Color::white());
  EXPECT_EQ(firstValue->font.size, 60);
  EXPECT_EQ(firstValue->font.weight, uikit::FontWeight::Thin);

  pages[0].value = "9.99";
  pages[1].value = "0.01";
  // A third page that has no view yet. refreshContent() writes into the views that exist and must
  // not add one for it.
  pages.push_back({"多余", std::nullopt, std::nullopt, "77", std::nullopt, std::nullopt});
  strip->refreshContent(pages);
  EXPECT_TRUE(shows("9.99"));
  EXPECT_EQ(std::dynamic_pointer_cast<uikit::Label>(strip->scrollView->viewWithTag(IncomeShowView::kValueTag + 1))->text(), "0.01");
  EXPECT_FALSE(strip->scrollView->viewWithTag(IncomeShowView::kPageTag + 2));

  strip->pageControl = std::make_shared<uikit::PageControl>();
  strip->pageControl->currentPage = 1;
  strip->pageChanged();
  // Page 1 starts one page width in: 1 × 375.
  EXPECT_EQ(strip->scrollView->contentOffset().x, 375);
}

}  // namespace
}  // namespace qf::ui::test
