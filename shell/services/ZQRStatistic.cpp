/*
 * Turns page, click, result and device moments into tracker events. Widget and page names are
 * looked up in a table, and a name it lacks is dropped; an event then gets its props, then uid and
 * idfv, and goes to the tracker. One shared instance holds the table, the last exposed name and
 * the idfv, with mutex_ guarding the last two, while a second mutex guards the tracker override.
 * The reporting methods fetch the tracker anew through olvan() and do nothing without one.
 */
#include "shell/services/ZQRStatistic.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "network/Functions.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/KeyChainStore.h"
#include "shell/services/ZLogger.h"
#include "tracker/OLV_App.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_Widget.h"
#include "tracker/Olvan.h"

namespace qf::shell {
namespace {

// Indexes into the tracker's tables.
constexpr int32_t kExposeEvent = 0;
constexpr int32_t kClickEvent = 1;
constexpr int32_t kUrlProp = 0;
constexpr int32_t kFromProp = 3;

// Pairs the names callers pass with the ids the tracker gets. Ids must stay text: "1.1" (the
// banner) and "1.10" (the activity) would be the same number. Two names may share an id, as with
// 2.1.10, so an id does not lead back to one name.
const std::vector<std::pair<const char*, const char*>>& widgetTable() {
  static const std::vector<std::pair<const char*, const char*>> table{
    {"WelcomPageShow", "0"},
    {"ZQRHomePageViewController", "1"},
    {"IdHomePageBanner", "1.1"},
    {"IdHomePageClickBanner", "1.1.1"},
    {"IdHomePageProductNav", "1.2"},
    {"IdHomePageClickProductNavCurrent", "1.2.1"},
    {"IdHomePageClickProductNavRegular", "1.2.2"},
    {"IdHomePageClickProductNavGuess", "1.2.3"},
    {"IdHomePageSelfAssets", "1.3"},
    {"IdHomePageClickSelfAssets", "1.3.1"},
    {"IdHomePageFastInvest", "1.4"},
    {"IdHomePageClickFastInvest", "1.4.1"},
    {"IdHomePageBottomTabbar", "1.6"},
    {"IdClickTabbarHomePage", "1.6.1"},
    {"IdClickTabbarProduct", "1.6.2"},
    {"IdClickTabbarFinder", "1.6.3"},
    {"IdClickTabbarMine", "1.6.4"},
    {"IdHomePageSelfLogin", "1.7"},
    {"IdHomePageClickSelfLogin", "1.7.1"},
    {"IdHomePageActivityExpose", "1.10"},
    {"IdHomePageClickActivity", "1.10.1"},
    {"IdHomePageSaftyExpose", "1.15"},
    {"IdHomePageShowCertifyCount", "1.8"},
    {"IdHomePageClickAuth", "1.8.1"},
    {"IdHomePageShowRiskTest", "1.9"},
    {"IdHomePageClickRiskTest", "1.9.1"},
    {"ZQRProductViewController", "2"},
    {"ZQRCurrentFinancialVC", "2.1"},
    {"ZQRCurrentFinancialVC_buyClick", "2.1.1"},
    {"ZQRCurrentSelectBankCardVC", "2.1.3"},
    {"ZQRCurrentBuySureVC_buyNow", "2.1.4"},
    {"IdCurrentFinancialDetails_LadderYieldsShow", "2.1.5"},
    {"IdCurrentFinancialDetails_ProjectDetailsShow", "2.1.6"},
    {"IdCurrentFinancialDetails_TheAgreementShow", "2.1.7"},
    {"IdCurrentFinancialDetails_TheAgreementClick", "2.1.8"},
    {"IdCurrentFinancialDetails_TheContractShow", "2.1.9"},
    {"IdCurrentFinancialBankClick", "2.1.10"},
    {"IdCurrentFinancial_LadderYieldsClick", "2.3.4"},
    {"IdCurrentFinancial_ProjectDetailsClick", "2.3.5"},
    {"IdCurrentFinancial_TheAgreementClick", "2.3.6"},
    {"ZQRSelectBankViewController", "2.9"},
    {"FixedFinancialCellBtnClick", "2.2.1"},
    {"ZQRFixedFinacialDetailViewController", "2.2.2"},
    {"FixedFinancialInfoClick", "2.2.2.1"},
    {"FixedFinancialDitailInvestmentListClick", "2.2.2.2"},
    {"FixedFinancialInfo", "2.2.2.3"},
    {"FixedFinancialInvestmentList", "2.2.2.4"},
    {"FixedFinancialDitailBuyClick", "2.2.3"},
    {"ZQRInvestmentViewController", "2.2.4"},
    {"FixedFinancialBuyStepOneBuyClick", "2.2.4.1"},
    {"ZQRInvestmentStepTwoViewController", "2.2.4.2"},
    {"FixedFinancialOrderAndBuyClick", "2.2.4.3"},
    {"FixedFinancialBankClick", "2.1.10"},
    {"MoreFixedFinancialListClick", "2.2.5"},
    {"MoreFixedFinancialListExpose", "2.2.5.1"},
    {"MorePageFixedFinancialListClick", "2.2.5.2"},
    {"MoreCurrentFinancialListClick", "2.2.6"},
    {"MoreCurrentFinancialListExpose", "2.2.6.1"},
    {"MorePageCurrentFinancialListClick", "2.2.6.2"},
    {"CurrentFinancialListClick", "2.2.6.3"},
    {"CurrentFinancialDitailExpose", "2.2.6.4"},
    {"TopFinancialExpose", "2.3"},
    {"TopFinancialClick", "2.3.1"},
    {"ActiveFinancialExpose", "2.4"},
    {"ActiveFinancialClick", "2.4.1"},
    {"MoreActiveFinancialListClick", "2.4.2"},
    {"MoreActiveFinancialListExpose", "2.4.3"},
    {"MorePageActiveFinancialListClick", "2.4.4"},
    {"ZQRWealthListViewController", "2.5"},
    {"ZQRTransferListVC", "2.6"},
    {"IdTransferListItemClick", "2.6.1"},
    {"ZQRTransferDetailVC", "2.7"},
    {"IdTransferDetail_ProjectDescShow", "2.7.1"},
    {"IdTransferDetail_InvestListShow", "2.7.2"},
    {"IdTransferDetail_ProjectDescClick", "2.7.1.1"},
    {"IdTransferDetail_InvestListClick", "2.7.2.1"},
    {"IdTransferDetail_BuyClick", "2.7.3"},
    {"IdTransferApplyResultShow", "2.8"},
    {"IdTransferApplyResult_MyAssetClick", "2.8.1"},
    {"TopFinancialListVCClick", "2.0.1"},
    {"IdTransferListVCClick", "2.0.2"},
    {"ZQRCardVc", "3"},
    {"IdBankCardAddClick", "3.1"},
    {"ZQRCardRelationVc", "3.1.1"},
    {"IdBankCardSureClick", "3.1.1.1"},
    {"IdBankCardShortMesClick", "3.1.1.2"},
    {"IdBankCardMesSureClick", "3.1.1.3"},
    {"IdBankCardBindSuccess", "3.1.2"},
    {"IdBankCardSuccessShow", "3.1.3"},
    {"IdBankCardToBuyClick", "3.1.3.1"},
    {"IdRealNameVc", "3.2"},
    {"IdRealNamePostClick", "3.2.1"},
    {"IdRealNamShortMesShow", "3.2.1.1"},
    {"IdRealNameShortMesShureClick", "3.2.1.2"},
    {"IdRealNameSuccess", "3.2.2"},
    {"IdRealNameSuccessShow", "3.2.3"},
    {"IdRealNameSuccSetPassClick", "3.2.3.1"},
    {"ZQRWalletExpose", "4"},
    {"ZQRWalletBankSelectClick", "4.1"},
    {"ZQRWalletPassWordVerify", "4.2"},
    {"ZQRWalletSelebankExpos", "4.2.1"},
    {"ZQRWalletSelebankCellClick", "4.2.2"},
    {"ZQRWalletSMSExpose", "4.3"},
    {"ZQRWalletSMSClcick", "4.3.1"},
    {"ZQRWalletPaySucess", "4.6"},
    {"ZQRWalletPayResultExpose", "4.6.1"},
    {"ZQRWalletPayResultClick", "4.6.2"},
    {"ZQRWalletPayResultCheackMineClick", "4.6.3"},
    {"ZQRWalletPayResultContinueToFinanceClick", "4.6.4"},
    {"ZQRWalletPayResultAgainPayClick", "4.6.5"},
    {"ZQRPickBankViewController", "5"},
    {"RedeemNextBtnClickCount", "5.1"},
    {"ZQRRedeemTradePasswordViewController", "5.2"},
    {"PayPassWordSuccess", "5.2.1"},
    {"MessageCodeCountExpose", "5.2.2"},
    {"MessageCodeSureBtnClick", "5.2.3"},
    {"IdRedeemCount", "5.3"},
    {"ZQRRedeemResultVc", "5.3.1"},
    {"RedeemResultComplateBtnClick", "5.3.2"},
    {"ZQRFinderViewController", "6"},
    {"IdFinderTopViewShowCount", "6.1"},
    {"IdFinderNoviceGuideClickCount", "6.1.1"},
    {"IdFinderRiskEvaluationClickCount", "6.1.2"},
    {"IdFinderInviteFriendsClickCount", "6.1.3"},
    {"IdFinderBannarsShowCount", "6.2"},
    {"IdFinderNewsListShowCount", "6.3"},
    {"IdFinderBannarClickCount", "6.4"},
    {"IdFinderNewsMessageClickCount", "6.5"},
    {"ZQRMineViewController", "7"},
    {"IdMineTotalClick", "7.1"},
    {"IdMineFeedBackClick", "7.14"},
    {"IdMineKefuClick", "7.15"},
    {"IdMineHeadClick", "7.2"},
    {"ZQRSafeVC", "7.2.1"},
    {"IdSafeRealNameClick", "7.2.1.1"},
    {"IdSafeGesClick", "7.2.1.2"},
    {"IdSafePassClick", "7.2.1.3"},
    {"IdMineDinQiClick", "7.3"},
    {"ZQRRegularViewController", "7.3.1"},
    {"IdRegularHadClick", "7.3.1.1"},
    {"IdRegularProcessingClick", "7.3.1.2"},
    {"IdRegularCompletedClick", "7.3.1.3"},
    {"IdRegularContractClick", "7.3.1.4"},
    {"IdMineHuoQiClick", "7.4"},
    {"CurrentControllerExpose", "7.4.1"},
    {"ZQRMoreCurrentDepositProductVC", "7.4.2"},
    {"NewHandleCurrentControllerExpose", "7.4.3"},
    {"NewHandleCurrentRedeemClick", "7.4.3.1"},
    {"ShopBtnClickCount", "7.4.1.1"},
    {"RedeemBtnClickCount", "7.4.1.2"},
    {"RedeemBtnSpreadClick", "7.4.1.4"},
    {"CurrentControllerBtnExpose", "7.4.1.3"},
    {"MyCurrentDidClick", "7.4.2.1"},
    {"NewShareDidClick", "7.4.2.1"},
    {"IdMineBankCardClick", "7.5"},
    {"IdMineYouhuiClick", "7.6"},
    {"IdMineRecordClick", "7.7"},
    {"IdMineHuiyuanClick", "7.8"},
    {"IdMineHelpCenterClick", "7.9"},
    {"IdLoginVcShow", "8"},
    {"IdLoginSuccess", "8.1"},
    {"ZQRFinderNoviceGuideController", "8.2"},
    {"IdPassSetVc", "8.3"},
    {"IdPassSetSuccess", "8.3.1"},
    {"IdGotoRisk", "8.3.2"},
    {"ZQRRiskEvaluationViewController", "8.4"},
    {"IdRiskEvaluationFinishCount", "8.4.1"},
    {"IdRiskDeclareShow", "8.4.2"},
    {"IdRiskDeclareClick", "8.4.2.1"},
    {"IdRiskPromptShow", "8.4.3"},
    {"IdRiskPromptSkip", "8.4.3.1"},
    {"IdRiskShow", "8.4.4"},
    {"IdRiskSkipClick", "8.4.4.1"},
    {"IdRiskRightNow", "8.4.4.2"},
    {"IdGesSetVc", "8.5"},
    {"IdGesSetSuccess", "8.5.1"},
    {"IdRegularContractShowExpose", "8.6"},
    {"IdRegularContractListExpose", "8.6.1"},
    {"IdRegularContractListClick", "8.6.2"},
    {"ZQRCouponViewController", "8.7"},
    {"ZQRTradingRecordVC", "8.8"},
    {"ZQRTradingRecordVC_current", "8.8.1"},
    {"ZQRTradingRecordVC_regular", "8.8.2"},
    {"IdMineRecordPayAgainClick", "8.8.4"},
    {"ZQRMemberCenterVc", "8.9"},
    {"HelpCenterPageDisplay", "8.10"},
    {"ZQRFeedbackVC", "8.10.2"},
    {"IdMineFeedbackCommitClick", "8.10.3"},
    {"IdInviteFriendsShowCount", "8.11"},
    {"IdGuessingZoneShowCount", "8.12"},
  };
  return table;
}

// A lambda without captures converts to the plain function pointer in record, which can be copied
// into a queued task with no lifetime to watch.
struct WalletNotification {
  const char* name;
  void (*record)();
};

// Ties each wallet notification to the event it causes. The select-bank cell click, for example,
// records widget 4.2.2 with tar_page 4, the id of ZQRWalletExpose. Notification and widget names
// are spelled differently in places, so one cannot be derived from the other.
const std::vector<WalletNotification>& walletNotifications() {
  static const std::vector<WalletNotification> list{
      {"ZQRWalletExposeNoticefication", [] { ZQRStatistic::zqr_exposeName("ZQRWalletExpose"); }},
      {"ZQRWalletBankSelectClickNoticefication",
       [] { ZQRStatistic::zqr_clickName("ZQRWalletBankSelectClick", "ZQRWalletSelebankExpos"); }},
      {"ZQRWalletPassWordVerifyNoticefication", [] { ZQRStatistic::zqr_verifyWithName("ZQRWalletPassWordVerify"); }},
      {"ZQRWalletSMSExposeNoticefication", [] { ZQRStatistic::zqr_exposeName("ZQRWalletSMSExpose"); }},
      {"ZQRWalletSMSClcickNoticefication",
       [] { ZQRStatistic::zqr_clickName("ZQRWalletSMSClcick", "ZQRWalletPayResultExpose"); }},
      {"ZQRWalletSelectbankExposNoticefication", [] { ZQRStatistic::zqr_exposeName("ZQRWalletSelebankExpos"); }},
      {"ZQRWalletSelectbankCellClickNoticefication",
       [] { ZQRStatistic::zqr_clickName("ZQRWalletSelebankCellClick", "ZQRWalletExpose"); }},
  };
  return list;
}

// Walks the text one character at a time: the lead byte tells how many continuation bytes follow,
// and each of those must have the form 10xxxxxx. A stray continuation byte, C0, C1 or a lead above
// F4 fails. Empty text passes, so loadIdfv() tests for that separately.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Stops a cut-off character before the loop below reads past the end: with the two bytes E5
    // BE, extra is 2 and 2 - 0 <= 2 fails the text.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Copies only the string values of params into the event; numbers, booleans and nested values are
// skipped, so callers must pass figures as text.
void addParams(const std::shared_ptr<tracker::OLV_Event>& event, const ZQRStatistic::Params& params) {
  // Callers without params pass nullptr, which becomes a JSON null and ends here.
  if (!params.is_object()) return;
  for (const auto& [key, value] : params.items()) {
    if (value.is_string()) event->addPropwithStr(key, value.get<std::string>());
  }
}

// Guards trackerOverride(). It is separate from the instance's mutex_, so the tracker can be set
// or read without creating the instance.
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

// Hands out a reference to the static pointer, so sharedMutex() must be held while it is read or
// written.
std::shared_ptr<tracker::Olvan>& trackerOverride() {
  static std::shared_ptr<tracker::Olvan> olvan;
  return olvan;
}

}  // namespace

// No other method here changes dic_, which is why lookups read it without the lock.
ZQRStatistic::ZQRStatistic() {
  for (const auto& [name, id] : widgetTable()) dic_.emplace(name, id);
}

ZQRStatistic::~ZQRStatistic() = default;

// Creates the instance on first use. startOver() runs inside call_once, so nothing it calls may
// call share(): the same thread would then wait on itself.
std::shared_ptr<ZQRStatistic> ZQRStatistic::share() {
  static std::once_flag once;
  static std::shared_ptr<ZQRStatistic> instance;
  std::call_once(once, [] {
    instance = std::make_shared<ZQRStatistic>();
    instance->startOver();
    std::weak_ptr<ZQRStatistic> weak = instance;
    // The hook runs startOver() again on a restart, so the one instance is reset rather than
    // replaced.
    platform::Runtime::addRestartHook("shell.ZQRStatistic", [weak] {
      if (auto self = weak.lock()) self->startOver();
    });
  });
  return instance;
}

// Brings the instance back to its starting state: no last page, fresh observers and the idfv read
// again.
void ZQRStatistic::startOver() {
  {
    std::lock_guard lock(mutex_);
    // Without this the first exposure after a restart would name a page of the previous run as its
    // origin.
    currentName_.reset();
  }
  addNotificationStatistic();
  loadIdfv();
}

void ZQRStatistic::addNotificationStatistic() {
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const auto& n : walletNotifications()) {
    auto record = n.record;
    // The wallet may post from any thread; records are made on the main queue.
    tokens.push_back(center.addObserver(n.name, nullptr, [record](const platform::Notification&) {
      platform::RunLoop::main().post(record);
    }));
  }
  // The new tokens replace the old ones under the lock. Removing the old ones matters after a
  // restart: left in place, they would record each wallet notification a second time.
  std::lock_guard lock(mutex_);
  for (auto& token : observers_) token->remove();
  observers_ = std::move(tokens);
}

// Prefers the stored id, so the value stays the same from start to start. The device's vendor
// identifier is taken, and saved, only when the stored one is absent, empty or fails validUtf8().
void ZQRStatistic::loadIdfv() {
  auto store = keyChainStore();
  auto stored = store->load(kIdfvKey);
  // The idfv becomes a prop of the events, and printEv() dumps props as JSON; dump() throws on
  // text that is not UTF-8.
  std::string value = stored && validUtf8(*stored) ? *stored : std::string();
  if (value.empty()) {
    value = platform::Device::current().vendorIdentifier();
    store->save(kIdfvKey, value);
  }
  // Locked only now, so the key chain and device calls above do not hold up readers of idfv().
  std::lock_guard lock(mutex_);
  idfv_ = value;
}

std::optional<std::string> ZQRStatistic::currentName() const {
  std::lock_guard lock(mutex_);
  return currentName_;
}

std::string ZQRStatistic::idfv() const {
  std::lock_guard lock(mutex_);
  return idfv_;
}

// Puts another tracker in place of the shared one for later calls; null brings the shared one
// back.
void ZQRStatistic::setTracker(std::shared_ptr<tracker::Olvan> olvan) {
  std::lock_guard lock(sharedMutex());
  trackerOverride() = std::move(olvan);
}

// Gives the override if one is set, else the shared tracker. The inner block frees the mutex
// before sharedOlvan() is called.
std::shared_ptr<tracker::Olvan> ZQRStatistic::olvan() {
  {
    std::lock_guard lock(sharedMutex());
    if (trackerOverride()) return trackerOverride();
  }
  return tracker::Olvan::sharedOlvan();
}

// Finds the app record under kAppName, the name config() registers the app key with, so the two
// must agree. A null tracker gives null.
std::shared_ptr<tracker::OLV_App> ZQRStatistic::appRecord(const std::shared_ptr<tracker::Olvan>& olvan) {
  return olvan ? olvan->getAppwithStr(kAppName) : nullptr;
}

// Sets region and app key on the override or, failing that, on the tracker from sharedOlvan(0),
// before the first reports are queued.
void ZQRStatistic::config() {
  std::shared_ptr<tracker::Olvan> olvan;
  {
    std::lock_guard lock(sharedMutex());
    olvan = trackerOverride();
  }
  if (!olvan) olvan = tracker::Olvan::sharedOlvan(0);
  olvan->setRegion("CN");
  olvan->setAppKeyWithStr(kAppName, network::Functions::appShortVersion());
  // Both reports are delayed and run on the main queue. They call olvan() when they run, so a
  // tracker set in the meantime gets them instead of the one configured here.
  platform::RunLoop::main().postAfter(5.0, [] {
    startIdChangeReport();
    deviceReport();
  });
}

// Returns the whole start id, including the part after '_' that startIdChangeReport() cuts off;
// empty without a tracker.
std::string ZQRStatistic::start_id() {
  auto tracker = olvan();
  return tracker ? tracker->getStartId() : std::string();
}

// Reports a change of the start id since the last stored one. The first run has nothing to compare
// with, so it only stores the id.
void ZQRStatistic::startIdChangeReport() {
  auto tracker = olvan();
  if (!tracker) return;
  std::string startId = tracker->getStartId();
  // Only the part before the first '_' is compared: "ab12_7" and "ab12_8" both give "ab12" and
  // count as unchanged. Without a '_', find() gives npos and the whole id is kept.
  std::string current = startId.substr(0, startId.find('_'));
  // Leaves the stored id as it is, so an id that is not there yet is not taken for a change.
  if (current.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  auto stored = defaults.stringForKey(kStartIdKey);
  if (stored && *stored == current) return;
  if (stored) {
    auto app = appRecord(tracker);
    auto event = app->createEventwithStr("start_id_changed");
    event->addPropwithStr("old_id", *stored);
    event->addPropwithStr("new_id", current);
    report(tracker, event, "start_id_changed", true);
  }
  // Stored after the event is built from the old value; the next run then finds the ids equal and
  // stays silent.
  defaults.setString(kStartIdKey, current);
  defaults.synchronize();
}

// Belongs to the app record and not to a widget, so no name lookup can drop it.
void ZQRStatistic::deviceReport() {
  auto tracker = olvan();
  if (!tracker) return;
  auto event = appRecord(tracker)->createEventwithStr("device");
  event->addPropwithStr("device", network::Functions::iphoneType());
  event->addPropwithStr("version", network::Functions::phoneVersion());
  report(tracker, event, "device", true);
}

// Marks the app record as running and ready first, then reports it, so that the report carries the
// new state.
void ZQRStatistic::run() {
  auto tracker = olvan();
  if (!tracker) return;
  auto app = appRecord(tracker);
  app->setChannel("appStore");
  app->run();
  app->ready();
  tracker->reportApp(app);
}

// Counterpart of run(): the record is marked as left before it is reported.
void ZQRStatistic::exit() {
  auto tracker = olvan();
  if (!tracker) return;
  auto app = appRecord(tracker);
  app->exit();
  tracker->reportApp(app);
}

// The gate for widget and page events: a name missing from the table gives nullopt, and the
// callers then send nothing. Names must match exactly, case included.
std::optional<std::string> ZQRStatistic::getWidgetIDByWidgetName(const std::string& name) {
  auto self = share();
  auto it = self->dic_.find(name);
  if (it == self->dic_.end()) return std::nullopt;
  return it->second;
}

// Records that a page or widget was shown and links it to the one exposed before. If
// ZQRHomePageViewController and then ZQRProductViewController are exposed, the second event, for
// widget 2, carries "1" as its from prop; the first one after a start carries none.
void ZQRStatistic::zqr_exposeName(const std::string& name, const Params& params) {
  auto widgetId = getWidgetIDByWidgetName(name);
  if (!widgetId) return;
  auto tracker = olvan();
  if (!tracker) return;
  auto event = appRecord(tracker)->createWidget(*widgetId)->createEventwithEnum(kExposeEvent);
  addParams(event, params);
  auto self = share();
  {
    // Reading the old name and storing the new one under one lock keeps the chain whole when two
    // threads expose at once.
    std::lock_guard lock(self->mutex_);
    if (self->currentName_) {
      auto from = self->dic_.find(*self->currentName_);
      if (from != self->dic_.end()) event->addPropwitEnum(kFromProp, from->second);
    }
    // Reached only with a known name and a tracker, so a dropped exposure does not become the
    // origin of the next one.
    self->currentName_ = name;
  }
  // Must stay outside the locked block: report() reaches idfv(), which locks mutex_ too.
  report(tracker, event, name, true);
}

// Records a click, with the page it leads to as tar_page. ZQRWalletSMSClcick with target
// ZQRWalletPayResultExpose gives widget 4.3.1 and tar_page 4.6.1. The last exposed name is left
// alone, so clicks do not alter the from chain.
void ZQRStatistic::zqr_clickName(const std::string& name, const std::optional<std::string>& targetName,
                                 const Params& params) {
  auto widgetId = getWidgetIDByWidgetName(name);
  if (!widgetId) return;
  auto tracker = olvan();
  if (!tracker) return;
  // An absent or unknown target only leaves tar_page out; the click itself is still sent.
  auto targetId = targetName ? getWidgetIDByWidgetName(*targetName) : std::nullopt;
  auto event = appRecord(tracker)->createWidget(*widgetId)->createEventwithEnum(kClickEvent);
  if (targetId) event->addPropwithStr("tar_page", *targetId);
  addParams(event, params);
  report(tracker, event, name, true);
}

// Common path of the events that carry a text id, such as "login" or "verify", instead of an index
// into the tracker's tables. Fixed props go in first, then the string values of dic. An unknown
// name or an empty eventId sends nothing.
void ZQRStatistic::namedEvent(const std::string& name, const std::string& eventId,
                              const std::vector<std::pair<std::string, std::string>>& props, const Params& dic,
                              bool debugLine) {
  auto widgetId = getWidgetIDByWidgetName(name);
  if (!widgetId || eventId.empty()) return;
  auto tracker = olvan();
  if (!tracker) return;
  auto event = appRecord(tracker)->createWidget(*widgetId)->createEventwitStr(eventId);
  for (const auto& [key, value] : props) event->addPropwithStr(key, value);
  addParams(event, dic);
  report(tracker, event, name, debugLine);
}

// Sends the outcome as the text "succ" or "fail" in the prop "result".
void ZQRStatistic::zqr_resultExposeName(const std::string& name, const std::string& eventId, bool success) {
  namedEvent(name, eventId, {{"result", success ? "succ" : "fail"}}, nullptr, true);
}

void ZQRStatistic::zqr_loginSuccess() { namedEvent("IdLoginSuccess", "login", {}, nullptr, true); }
void ZQRStatistic::zqr_login_uid() { zqr_loginSuccess(); }
// Passes false for debugLine, as zqr_purchase() does, so the caller's values go to the tracker but
// not to the log.
void ZQRStatistic::zqr_redeemName(const std::string& name, const Params& dic) {
  namedEvent(name, "redeem", {}, dic, false);
}
void ZQRStatistic::zqr_evaluateWithName(const std::string& name) { namedEvent(name, "evaluate", {}, nullptr, true); }
void ZQRStatistic::zqr_pwSetWithName(const std::string& name) { namedEvent(name, "Pwset", {}, nullptr, true); }
void ZQRStatistic::zqr_addCard() { namedEvent("IdBankCardBindSuccess", "addcard", {}, nullptr, true); }
void ZQRStatistic::zqr_verifyWithName(const std::string& name) { namedEvent(name, "verify", {}, nullptr, true); }
void ZQRStatistic::zqr_purchase(const std::string& name, const Params& dic) {
  namedEvent(name, "purchase", {}, dic, false);
}

void ZQRStatistic::zqr_pageStartWithName(const std::string& name, const Params& params) {
  commonPageWithName(name, params, true);
}

void ZQRStatistic::zqr_pageEndWithName(const std::string& name, const Params& params) {
  commonPageWithName(name, params, false);
}

// Page starts and ends are events of the app record, so the widget id does not go into them. The
// name appears only in the log line; a caller who wants it in the event must put it in params.
void ZQRStatistic::commonPageWithName(const std::string& name, const Params& params, bool start) {
  // The widget id only decides whether the page is recorded.
  if (!getWidgetIDByWidgetName(name)) return;
  auto tracker = olvan();
  if (!tracker) return;
  auto app = appRecord(tracker);
  auto event = app->createEventwithStr(start ? "pagestart" : "pageend");
  addParams(event, params);
  uidPropWithEv(event);
  tracker->reportEvt(event);
  // Reports the app record after the event, a step report() does not take; that is why this method
  // sends the event itself.
  tracker->reportApp(app);
  printEv(event, name);
}

// Gives whole milliseconds, with halves rounded up: 0.0625 s is 62.5 ms and gives "63 ms".
// Negative, infinite and NaN input gives "0 ms".
std::string ZQRStatistic::durationText(double seconds) {
  double ms = seconds * 1000.0;
  uint64_t value = 0;
  if (std::isfinite(ms) && ms > 0) {
    // 2^64: the first double beyond the unsigned range.
    if (ms >= 18446744073709551616.0) {
      // Converting a double outside the integer's range is undefined in C++, so larger values are
      // held at the maximum.
      value = std::numeric_limits<uint64_t>::max();
    } else {
      double whole = std::trunc(ms);
      value = static_cast<uint64_t>(whole);
      // Compares the cut-off fraction instead of adding 0.5 beforehand, since that sum can itself
      // be rounded up for values just below a half.
      if (ms - whole >= 0.5 && value < std::numeric_limits<uint64_t>::max()) ++value;
    }
  }
  return std::to_string(value) + " ms";
}

// Records how long a request took. The url goes in as loggableUrl() returns it, not as passed, and
// the event needs no widget name.
void ZQRStatistic::zqr_requestDurationWithUrl(const std::string& url, double seconds) {
  auto tracker = olvan();
  if (!tracker) return;
  const auto& session = network::sessionSource();
  // loggableUrl() is given the session token along with the url; when nobody is logged in it gets
  // an empty one.
  std::string token = session.isUserLogin() ? session.ssoToken() : std::string();
  auto app = appRecord(tracker);
  auto event = app->createEventwithStr("response");
  event->addPropwithStr("duration", durationText(seconds));
  event->addPropwitEnum(kUrlProp, network::ZQRNetworkManager::loggableUrl(url, token));
  uidPropWithEv(event);
  tracker->reportEvt(event);
  tracker->reportApp(app);
  printEv(event, "response");
}

// Last step of most events. uid and idfv are added before reportEvt(), so they go out with the
// event and also show in the debug line.
void ZQRStatistic::report(const std::shared_ptr<tracker::Olvan>& olvan,
                          const std::shared_ptr<tracker::OLV_Event>& event, const std::string& name, bool debugLine) {
  uidPropWithEv(event);
  olvan->reportEvt(event);
  if (debugLine) printEv(event, name);
}

// Adds the uid even when nobody is logged in, then as empty text, so the prop is present either
// way. The call to idfv() locks mutex_, so callers must not hold it.
void ZQRStatistic::uidPropWithEv(const std::shared_ptr<tracker::OLV_Event>& event) {
  if (!event) return;
  const auto& session = network::sessionSource();
  event->addPropwithStr("uid", session.isUserLogin() ? session.userId() : std::string());
  event->addPropwithStr("idfv", share()->idfv());
}

// Logs the props read back from the event rather than the caller's params, so the line also shows
// uid and idfv and lacks the values addParams() skipped.
void ZQRStatistic::printEv(const std::shared_ptr<tracker::OLV_Event>& event, const std::string& name) {
  if (!event) return;
  nlohmann::json props(event->getProps());
  ZLogger::share().log(0, "统计---[" + name + "]\n事件: " + event->getId() + " \nwidgetId: " + event->getWidgetId() +
                              "\nEvent参数: " + props.dump());
}

}  // namespace qf::shell
