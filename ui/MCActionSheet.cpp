/*
 * Builds an action sheet on whichever system class is available and reports the chosen button's
 * index to one callback. The factories funnel into initWithTitleArray; showWithCompletionBlock
 * stores the callback and posts present, which attaches the holder to the top-most page and shows
 * the sheet. Answers from both kinds of sheet meet in clickedIndex, which calls back first and
 * leaves the release of sheet and holder to a later main-loop task.
 */
#include "ui/MCActionSheet.h"

#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "ui/MCAlertButtons.h"
#include "ui/UIApplicationMCAlertView.h"

namespace qf::ui {

std::shared_ptr<MCActionSheet> MCActionSheet::initWithOtherButtonTitles(
    const std::vector<std::string>& otherButtonTitles) {
  return initWithTitle("", "取消", "", otherButtonTitles);
}

std::shared_ptr<MCActionSheet> MCActionSheet::initWithTitle(const std::string& title,
                                                            const std::string& cancelButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles) {
  return initWithTitle(title, cancelButtonTitle, "", otherButtonTitles);
}

std::shared_ptr<MCActionSheet> MCActionSheet::initWithTitle(const std::string& title,
                                                            const std::string& cancelButtonTitle,
                                                            const std::string& destructiveButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles) {
  return initWithTitleArray(title, cancelButtonTitle, destructiveButtonTitle, untilFirstEmpty(otherButtonTitles));
}

std::shared_ptr<MCActionSheet> MCActionSheet::initWithTitleArray(
    const std::string& title, const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
    const std::vector<std::string>& otherButtonTitleArray) {
  auto holder = std::make_shared<MCActionSheet>();
  // The holder owns the sheet and the sheet its actions, so a strong pointer in them would close a
  // cycle.
  std::weak_ptr<MCActionSheet> weak = holder;
  auto answer = [weak](int index) { return answerWith(weak, index); };
  if (uikit::AlertController::isAvailable()) {
    auto sheet = uikit::AlertController::make(title, "", uikit::AlertController::Style::ActionSheet);
    // With a destructive title and two others, the indices are 0, 1 and 2 and cancel gets 3;
    // without the destructive title the others are 0 and 1 and cancel is 2.
    int index = 0;
    if (!destructiveButtonTitle.empty()) {
      sheet->addAction(
          uikit::AlertAction::make(destructiveButtonTitle, uikit::AlertAction::Style::Destructive, answer(index++)));
    }
    for (const auto& t : otherButtonTitleArray) {
      sheet->addAction(uikit::AlertAction::make(t, uikit::AlertAction::Style::Default, answer(index++)));
    }
    if (!cancelButtonTitle.empty()) {
      sheet->addAction(uikit::AlertAction::make(cancelButtonTitle, uikit::AlertAction::Style::Cancel, answer(index)));
    }
    holder->alertController = sheet;
  } else {
    auto sheet = uikit::ActionSheet::make(title, holder, destructiveButtonTitle);
    for (const auto& t : otherButtonTitleArray) sheet->addButtonWithTitle(t);
    // Cancel is added after the others to keep the same order as the controller branch, and the
    // index returned for it marks it as the cancel button.
    if (!cancelButtonTitle.empty()) sheet->setCancelButtonIndex(sheet->addButtonWithTitle(cancelButtonTitle));
    holder->actionSheet = sheet;
  }
  return holder;
}

void MCActionSheet::showWithCompletionBlock(std::function<void(int)> block) {
  completeBlock = std::move(block);
  // The posted task owns the holder, so the caller may drop its own pointer before present runs.
  auto self = std::static_pointer_cast<MCActionSheet>(sharedController());
  platform::RunLoop::main().post([self] { self->present(); });
}

void MCActionSheet::present() {
  auto top = UIApplicationMCAlertView::topMostController();
  if (!top) return;
  // Attached before the sheet appears: once the posted task ends, the actions' weak pointers need
  // another owner to keep the holder alive.
  top->addChild(sharedController());
  if (alertController) {
    // Large screens show a sheet as a popover: without an anchor of its
    // own it points at nothing from the middle of the page.
    if (platform::Device::current().idiom == platform::Device::Idiom::Pad && !alertController->popoverSourceView.lock()) {
      auto page = top->view();
      alertController->popoverSourceView = page;
      // A 1 by 1 anchor at the page's centre, (384, 512) on a 768 by 1024 page, with no arrow
      // direction allowed.
      alertController->popoverSourceRect = {page->bounds().width() / 2, page->bounds().height() / 2, 1, 1};
      alertController->popoverArrowDirections = 0;
    }
    top->present(alertController, true);
  } else if (actionSheet) {
    actionSheet->showInView(top->view());
  }
}

void MCActionSheet::clickedIndex(int index) {
  // Runs a copy, so the callback may replace completeBlock without destroying the function that is
  // running.
  if (auto block = completeBlock) block(index);
  auto self = std::static_pointer_cast<MCActionSheet>(sharedController());
  // Put off because this is reached from inside the sheet's own action or delegate call, and a
  // reset here could destroy the sheet during that call. The captured pointer keeps the holder
  // alive through removeFromParent.
  platform::RunLoop::main().post([self] {
    self->alertController.reset();
    self->actionSheet.reset();
    self->removeFromParent();
  });
}

void MCActionSheet::actionSheetClickedButtonAtIndex(uikit::ActionSheet&, int index) { clickedIndex(index); }

}  // namespace qf::ui
