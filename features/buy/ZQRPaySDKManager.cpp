/*
 * Carries one payment through the wallet framework. PaySDK stores the order, the page and the
 * callback, then opens the wallet at once or after fetching the basic parameters; both ways meet
 * in walletSDKServerURL, which configures the framework's shared object and hands it this object
 * as delegate. Control then returns through the delegate methods: a result goes to the stored
 * callback, a cancel to its own block, and a forgotten password or a new card pushes a page. The
 * repeat flag is read when the wallet opens, so it has to be set before PaySDK.
 */
#include "features/buy/ZQRPaySDKManager.h"

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/cards/ZQRCardRelationVc.h"
#include "foundation/GetIPAddress.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/partners/SecurePasswordField.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "session/GatePages.h"
#include "session/SafeInput.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQR_FMDeviceManager.h"
#include "shell/startup/ZQRAppAssistNetworkClient.h"

namespace qf::buy {

using nlohmann::json;
using platform::partners::BlockObjc;
using platform::partners::SecurePasswordField;
using platform::partners::WalletSDKHeader;

namespace {

constexpr int64_t kFailed = 1;
constexpr int kResetPayPassword = 1;

// Null for a null field as well as for a field of another class, so one test by the caller covers
// both.
std::shared_ptr<SecurePasswordField> secureField(const std::shared_ptr<uikit::TextField>& field) {
  return std::dynamic_pointer_cast<SecurePasswordField>(field);
}

}  // namespace

void ZQRPaySDKManager::PaySDK(const json& parameters, const std::string& serverURL,
                              const std::optional<std::string>& partnerId, const std::string& appId,
                              const std::string& memo, const std::shared_ptr<uikit::ViewController>& fromConroller,
                              Finished complish) {
  // Stored before a way is chosen: opening the wallet and the delegate methods read these members
  // and do not get them as arguments.
  currentController_ = fromConroller;
  paySdkFinished_ = std::move(complish);
  parameters_ = parameters;
  // With a partner id but an empty URL the fetch is used, and the given partner and app ids give
  // way to the fetched ones; only the memo is carried over.
  if (partnerId && !serverURL.empty()) {
    walletSDKServerURL(serverURL, *partnerId, appId, memo);
    return;
  }
  fetchBasicParamsThenOpen(memo);
}

void ZQRPaySDKManager::fetchBasicParamsThenOpen(const std::string& memo) {
  // The strong pointer in the reply block keeps this object alive until the reply is in.
  // shared_from_this throws unless a shared_ptr already owns the object, which make() sees to.
  auto self = shared_from_this();
  shell::ZQRAppAssistNetworkClient::fetchPayBasicParams(
      [self, memo](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // A reply of another type casts to null, so even a successful one without the expected
        // model ends as a failure.
        auto model = std::dynamic_pointer_cast<ZQRBasicParamsModel>(object);
        if (success && model) {
          auto& holder = ZQRPayBasicParamsHandle::shareBasicParams();
          holder.setBasicParamsModel(model);
          auto held = holder.basicParamsModel();
          self->walletSDKServerURL(held->serverURL(), held->partnerId(), held->appId(), memo);
          return;
        }
        // Stopping silently would leave the purchase button turning for ever.
        std::string message;
        // The message stays empty when the reply is no error model; the callback runs all the
        // same.
        if (auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object)) message = error->message();
        self->walletSDKResultDidReturn({{"error_message", message}}, kFailed);
      });
}

void ZQRPaySDKManager::walletSDKServerURL(const std::string& serverURL, const std::string& partnerId,
                                          const std::string& appId, const std::string& memo) {
  auto sdk = WalletSDKHeader::shared();
  if (!sdk) return;
  // The risk data is passed as JSON text. It and the common parameters are set before orderAndPay
  // starts the order.
  json risk = {{"riskCtrlToken", shell::ZQR_FMDeviceManager::getDeviceInfoStr()},
               {"ip", foundation::GetIPAddress::getIPAddress(true)}};
  sdk->setExtraParam(risk.dump());
  sdk->setCommonParam(serverURL, partnerId, appId, "1", memo);

  auto blocks = BlockObjc::make();
  blocks->setFiledBlock([](const std::shared_ptr<uikit::TextField>& field) {
    // A field that is not the secure component is left as it is.
    if (auto secure = secureField(field)) session::SafeInput::configSafeFiled(secure);
  });
  // Only the secure keyboard's output ever leaves as the password; without
  // the component both values are empty, never the typed digits.
  blocks->setParamBlock([](const std::shared_ptr<uikit::TextField>& field) {
    auto secure = secureField(field);
    return json{{"random_num", secure ? secure->factor() : std::string()},
                {"access_channel", "SDK"},
                {"security_type", "SECURITY"},
                {"pay_pwd", secure ? secure->encryptedOutput() : std::string()}};
  });
  sdk->supportNewPwdKeybord(shell::ZQRConstant::share()->bool_safe());
  // Passing this object as delegate is what leads the framework's answers back to the methods
  // below.
  sdk->orderAndPay(parameters_, isAgain_, currentController_, shared_from_this(), blocks);

  const auto& card = session::ZQRUserInfoCenter::share()->userModel->selectBankCard();
  if (card) sdk->setSelectBankCardInfo(card->dictionaryFromModel());
}

void ZQRPaySDKManager::walletSDKResultDidReturn(const json& result, int64_t resultCode) {
  // Calling an empty std::function throws, so a payment started without a callback needs this
  // test.
  if (paySdkFinished_) paySdkFinished_(result, resultCode);
}

void ZQRPaySDKManager::walletSDKPayDidCancel() {
  if (cancleSDK_) cancleSDK_();
}

void ZQRPaySDKManager::walletSDKForgetPassword(const std::shared_ptr<uikit::ViewController>& page) {
  if (!page) return;
  auto navigation = page->navigationController();
  if (!navigation) return;
  // The page is made by its registered class name and reached through the NameCertifyPage
  // interface, so this code does not depend on the concrete class. If either step fails, nothing
  // is pushed.
  auto certify = platform::ClassRegistry::shared().create<uikit::ViewController>(session::NameCertifyPage::kClassName);
  auto* form = dynamic_cast<session::NameCertifyPage*>(certify.get());
  if (!form) return;
  form->kind = kResetPayPassword;
  form->markVc = page;
  // Held weakly so that the block does not keep the wallet's page alive. If the page is gone when
  // certification completes, no pop takes place.
  std::weak_ptr<uikit::ViewController> weakPage = page;
  form->completeBlock = [weakPage](int, const json&) {
    auto framePage = weakPage.lock();
    if (!framePage) return;
    // The navigation controller is asked for again at completion, since the page may have left its
    // stack by then. Popping to the page also takes off the certify page above it.
    if (auto nav = framePage->navigationController()) nav->popTo(framePage, true);
  };
  navigation->push(certify, true);
}

void ZQRPaySDKManager::walletSDKAddBankCard() {
  // The card page goes on the stack of the page that started the payment, so without that page or
  // its stack there is nowhere to push it.
  if (!currentController_) return;
  auto navigation = currentController_->navigationController();
  if (!navigation) return;
  auto page = std::make_shared<cards::ZQRCardRelationVc>();
  page->setMarkVc(currentController_);
  // The wallet's own flow goes on once the card is bound; the reply is not needed.
  page->setBindSuccess([](const cards::ZQRCardBindModel&) {});
  navigation->push(page, true);
}

}  // namespace qf::buy
