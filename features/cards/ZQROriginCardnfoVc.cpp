/*
 * Collects the full number of the old bank card and has the server check it together with the old
 * card's id. viewDidLoad stacks hint, input and button below one another, and typing enables the
 * button that starts nextAction. The number is stored in param, which has to be set before the
 * button is pressed and which goes on to ZQRCommitChangeCardMessageVC once the server agrees. On a
 * failed call or a refusal the page stays in place and passes the cause to network::Functions.
 */
#include "features/cards/ZQROriginCardnfoVc.h"

#include "features/cards/InPutView.h"
#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/ZQRCommitChangeCardMessageVC.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/LongPressButton.h"

namespace qf::cards {

void ZQROriginCardnfoVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle(ZQRChangeCardInfoVc::kTitle);
  auto hint = network::Functions::markTitleLab(kHint);
  scroll->addSubview(hint);
  input = InPutView::initWithTopOff(hint->frame().maxY() + 15);
  input->setTitle("卡号", "输入原银行卡号");
  input->setLimitKind(InPutView::kCardNumber);
  scroll->addSubview(input);
  std::weak_ptr<ZQROriginCardnfoVc> weak = std::static_pointer_cast<ZQROriginCardnfoVc>(shared_from_this());
  press = ui::LongPressButton::initWithOff(input->frame().maxY() + 60, "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  press->setEnabled(false);
  scroll->addSubview(press);
  off = press->frame().maxY();
  handleContentSize();
  // Emptying the field keeps the button: the server's answer decides.
  configTextChangeObseverWithBlock([weak](const std::shared_ptr<uikit::View>&) {
    auto page = weak.lock();
    if (page && page->input->hasText()) page->press->setEnabled(true);
  });
  configKeyBoardObseverWithOff(press->frame().y() + 20);
}

// Does nothing without param. Text for which formatHandle returns true also stops here, before
// param or the button is touched.
void ZQROriginCardnfoVc::nextAction() {
  if (!param) return;
  // An empty number is the server's to judge, not the row's.
  if (input->hasText() && input->formatHandle()) return;
  // The spaces are taken out before the number is stored. The next page reads the same value,
  // because it shares this param object.
  param->originCardNo = network::strWithOutSub(input->text(), " ");
  press->requestAnimation();
  input->filed()->resignFirstResponder();
  std::weak_ptr<ZQROriginCardnfoVc> weak = std::static_pointer_cast<ZQROriginCardnfoVc>(shared_from_this());
  ZQRBankCardNet::chetchOriginCardNo(
      *param->originCardNo, param->oldCardId.value_or(0),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Runs before the outcome is examined, so none of the three paths below leaves the button
        // animating.
        page->press->removeAnimation();
        if (!success) {
          network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
          return;
        }
        auto reply = std::dynamic_pointer_cast<model::ZQRMinePostModel>(object);
        // success speaks for the call, not for the card: the number is accepted only if the reply
        // has the expected type and its result tests true.
        if (!reply || !reply->result) {
          network::Functions::infoHandle(reply ? reply->message() : std::string("网络失败"));
          return;
        }
        auto next = std::make_shared<ZQRCommitChangeCardMessageVC>();
        next->param = page->param;
        if (auto nav = page->navigationController()) nav->push(next, true);
      });
}

}  // namespace qf::cards
