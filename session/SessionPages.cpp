/*
 * Makes the session's pages and views available by class name. The layouts are registered first,
 * then the shared class registry receives five page types and one view, each with the name of its
 * parent class. The risk result view gets a layout here but no registry entry.
 */
#include "session/SessionPages.h"

#include "platform/runtime/ClassRegistry.h"
#include "session/GatePages.h"
#include "session/ZQRNameCertifyVc.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRRiskCustomerStatementView.h"
#include "session/ZQRRiskEvaluationViewController.h"
#include "session/ZQRRiskResultView.h"
#include "session/ZQRSafeVC.h"
#include "session/ZQRSetGuestureVc.h"

namespace qf::session {

void registerSessionPages() {
  ZQRRiskResultView::registerLayout();
  ZQRRiskCustomerStatementView::registerLayout();
  ZQRRiskEvaluationViewController::registerLayout();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerType<ZQRPassVc, uikit::ViewController>("ZQRPassVc", "ZQRMineScrollVc");
  registry.registerType<ZQRNameCertifyVc, uikit::ViewController>(NameCertifyPage::kClassName, "ZQRMineScrollVc");
  registry.registerType<ZQRRiskEvaluationViewController, uikit::ViewController>(RiskEvaluationPage::kClassName,
                                                                                "ZQRBaseViewController");
  registry.registerType<ZQRSafeVC, uikit::ViewController>("ZQRSafeVC", "ZQRMineScrollVc");
  registry.registerType<ZQRSetGuestureVc, uikit::ViewController>("ZQRSetGuestureVc", "ZQRMineScrollVc");
  // This view has its own factory because it is built from its layout, registered above; the cast
  // gives the base pointer type that the entry is declared with.
  registry.registerClass<uikit::View>(RiskStatementView::kClassName, "View", [] {
    return std::static_pointer_cast<uikit::View>(ZQRRiskCustomerStatementView::loadFromLayout());
  });
}

}  // namespace qf::session
